#pragma once

#include <QLocale>

// Qt's own words (the standard buttons of message boxes, the context menus
// of text boxes, the file and print dialogs) in Chinese like the rest of
// the program, from Qt's translations (qt6-translations-l10n).

// The language Qt's words are shown in: the locale's own when it is a
// Chinese one Qt has words for, else simplified Chinese (zh_CN).
QLocale qt_translation_locale(const QLocale& locale);

// Installs the translator for the system's locale; the program calls it once
// after the application object exists. Calling it again replaces the one
// installed before. False when Qt's translations are not there (the words
// stay English).
bool install_qt_translations();
