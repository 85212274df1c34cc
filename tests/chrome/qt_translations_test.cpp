/*
 * Checks that installing the Qt translations makes Qt's own standard texts come out in Chinese,
 * whatever locale the process runs in. The first two tests call install_qt_translations and assert
 * that it worked, then build real Qt widgets (a message box, a line edit's context menu) and
 * compare the texts Qt puts on them. The last test calls qt_translation_locale directly to check
 * which Chinese locale it picks for a given locale.
 */
#include "chrome/qt_translations.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <memory>

namespace {

TEST(QtTranslations, standard_buttons_read_chinese) {
    // The test programs run in the C locale, as a shop PC set to English
    // would: Qt's words are Chinese all the same.
    ASSERT_TRUE(install_qt_translations());
    // Each case pairs a standard button with the exact text expected on it; the "(&Y)" style
    // suffix is the mnemonic marker Qt keeps in the text.
    const struct {
        QMessageBox::StandardButton button;
        const char* text;
    } cases[] = {
        {QMessageBox::Ok, "确定"},
        {QMessageBox::Yes, "是(&Y)"},
        {QMessageBox::No, "否(&N)"},
        {QMessageBox::Cancel, "取消"},
    };
    for (const auto& c : cases) {
        QMessageBox box(QMessageBox::Information, QStringLiteral("信息："), QStringLiteral("x"),
                        c.button);
        // ASSERT before the text is read, so a missing button stops this test instead of
        // dereferencing null; c.text names the case that failed.
        ASSERT_NE(box.button(c.button), nullptr) << c.text;
        EXPECT_EQ(box.button(c.button)->text(), QString::fromUtf8(c.text));
    }
}

TEST(QtTranslations, a_text_box_menu_reads_chinese) {
    ASSERT_TRUE(install_qt_translations());
    QLineEdit box;
    // createStandardContextMenu hands the menu to the caller, and the unique_ptr deletes it when
    // the test ends.
    const std::unique_ptr<QMenu> menu(box.createStandardContextMenu());
    QStringList texts;
    for (const QAction* action : menu->actions()) {
        if (!action->isSeparator()) {
            // Qt puts the shortcut after a tab in a menu action's text; section keeps only the
            // part before the first tab, so "粘贴(&P)\tCtrl+V" compares as "粘贴(&P)".
            texts << action->text().section(QLatin1Char('\t'), 0, 0);
        }
    }
    EXPECT_TRUE(texts.contains(QStringLiteral("撤消(&U)"))) << texts.join(' ').toStdString();
    EXPECT_TRUE(texts.contains(QStringLiteral("粘贴(&P)"))) << texts.join(' ').toStdString();
}

TEST(QtTranslations, words_follow_a_chinese_locale_else_simplified_chinese) {
    const struct {
        QLocale locale;
        QLocale::Territory territory;
    } cases[] = {
        {QLocale::c(), QLocale::China},
        {QLocale(QLocale::English, QLocale::UnitedStates), QLocale::China},
        {QLocale(QLocale::German, QLocale::Germany), QLocale::China},
        {QLocale(QLocale::Chinese, QLocale::China), QLocale::China},
        {QLocale(QLocale::Chinese, QLocale::Taiwan), QLocale::Taiwan},
    };
    // Any locale that is not Chinese maps to Chinese of China, and a Chinese locale keeps its own
    // territory, so Chinese of Taiwan stays Taiwan.
    for (const auto& c : cases) {
        const QLocale chosen = qt_translation_locale(c.locale);
        EXPECT_EQ(chosen.language(), QLocale::Chinese) << c.locale.name().toStdString();
        EXPECT_EQ(chosen.territory(), c.territory) << c.locale.name().toStdString();
    }
}

}  // namespace
