/*
 * Converts between the character offsets of the box text's rules and Qt's UTF-16 offsets, and uses
 * them to read and write a time box's caret and text, place a picker under its box, and hand the
 * focus back when the picker closes. A picker reads the caret with time_box_caret and writes its
 * result with write_time_box. keep_selection_start has to run before the box loses the focus, so
 * that the caret still stands at the selection's start.
 */
#include "timeentry/time_box_access_view.h"

#include <QLineEdit>
#include <QPoint>
#include <QString>
#include <QWidget>

namespace {

// Qt counts offsets in UTF-16 units, the box texts' rules in characters.
int units_of_char_at(const QString& text, int i) {
    // A character takes two units only when a high surrogate is followed by a low one. A lone
    // surrogate counts as one unit, so both offset walks always advance.
    return text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()
               ? 2
               : 1;
}

int utf16_offset(const QString& text, int chars) {
    int i = 0;
    // Stops at the text's end, so a character offset past the last character lands at text.size().
    // Example: in "a😀b", character offset 2 walks 1 + 2 units and gives 3.
    for (int n = 0; n < chars && i < text.size(); ++n) {
        i += units_of_char_at(text, i);
    }
    return i;
}

int char_offset(const QString& text, int utf16) {
    int chars = 0;
    // An offset that falls inside a surrogate pair rounds up to the character after the pair: in
    // "😀", unit offset 1 gives 1.
    for (int i = 0; i < utf16 && i < text.size(); ++chars) {
        i += units_of_char_at(text, i);
    }
    return chars;
}

}  // namespace

int time_box_caret(const QLineEdit* box) {
    // With a selection, its start counts as the caret, whichever end the cursor stands at.
    return char_offset(box->text(),
                       box->hasSelectedText() ? box->selectionStart() : box->cursorPosition());
}

void write_time_box(QLineEdit* box, const std::string& text, int caret) {
    const QString new_text = QString::fromStdString(text);
    if (box->text() != new_text) {
        box->setText(new_text);
    }
    // The caret is set even when the text is unchanged, which is how an arrow key moves it without
    // a rewrite.
    box->setCursorPosition(utf16_offset(new_text, caret));
}

void keep_selection_start(QLineEdit* box) {
    if (box->hasSelectedText()) {
        box->setCursorPosition(box->selectionStart());
    }
}

void give_focus_back(QLineEdit* box, bool activate_window) {
    // A null, hidden or disabled box is left alone; a destroyed target reaches this as null.
    if (!box || !box->isVisible() || !box->isEnabled()) {
        return;
    }
    if (activate_window) {
        box->window()->activateWindow();
    }
    box->setFocus(Qt::OtherFocusReason);
}

void show_picker_under(QWidget* picker, const QLineEdit* box) {
    picker->move(box->mapToGlobal(QPoint(0, box->height())));
    // A picker still open for another box comes back to the front.
    if (picker->isVisible()) {
        picker->raise();
    }
    picker->show();
    picker->activateWindow();
}
