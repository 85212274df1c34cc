#pragma once

#include <string>

class QLineEdit;
class QWidget;

// How the pickers read and write the time box they work for. Character
// offsets are those of the box text's rules (Qt counts UTF-16 units).

// The box's caret as a character offset: the start of its selection, if any.
int time_box_caret(const QLineEdit* box);
// Writes a picker's result into the box: the text, then the caret at a
// character offset. An unchanged text is not written again, which would throw
// the caret to the end.
void write_time_box(QLineEdit* box, const std::string& text, int caret);
// Shows a picker with its top-left corner at the box's bottom-left corner,
// in front and active.
void show_picker_under(QWidget* picker, const QLineEdit* box);
// Turns a selection into a caret at its start. Opening a picker takes the
// focus from the box, and Qt drops the selection then, which would leave the
// caret at the selection's end.
void keep_selection_start(QLineEdit* box);
// The box gets the focus back when its picker closes (its window activated
// too unless another window took over), so typing goes on in the box rather
// than in the control after it.
void give_focus_back(QLineEdit* box, bool activate_window);
