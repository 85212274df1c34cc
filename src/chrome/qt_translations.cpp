/*
 * Loads Qt's own translation catalogue for a Chinese locale and installs it on the application,
 * replacing any catalogue installed before. qt_translation_locale picks the locale by probing for
 * the catalogue with a throwaway translator.
 */
#include "chrome/qt_translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>
#include <memory>

namespace {

const QLocale kSimplifiedChinese(QLocale::Chinese, QLocale::China);

bool has_qt_words(const QLocale& locale) {
    QTranslator probe;
    return probe.load(locale, QStringLiteral("qt"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

}  // namespace

QLocale qt_translation_locale(const QLocale& locale) {
    // Every text of the program is Chinese: an English or C locale would
    // give buttons that read "OK" beside "确定".
    if (locale.language() == QLocale::Chinese && has_qt_words(locale)) {
        return locale;
    }
    return kSimplifiedChinese;
}

bool install_qt_translations() {
    // QPointer turns null if the translator is deleted elsewhere, for example together with the
    // application object, so a deleted translator is not removed again.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    // Parented to the application, so the application object must already exist. On failure the
    // unique_ptr deletes it, and the translator removed above is not put back.
    auto translator = std::make_unique<QTranslator>(QCoreApplication::instance());
    if (!translator->load(qt_translation_locale(QLocale::system()), QStringLiteral("qt"),
                          QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath)) ||
        !QCoreApplication::installTranslator(translator.get())) {
        return false;
    }
    installed = translator.release();
    return true;
}
