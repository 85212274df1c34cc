#pragma once

#include <QString>

class QLineEdit;
class ReportView;

// The keys every list answers to: Ctrl+C copies the selected rows, header
// row first, as tab-separated text; Ctrl+F opens a find box at the foot of
// the list, whose Enter selects the next row holding the text (an order
// number, a name) in any cell, and Esc closes it.
void install_list_actions(ReportView* view);

// The clipboard text of the view's selected rows, in the order shown.
QString selected_rows_text(const ReportView* view);

// Selects and shows the first row after the current one, wrapping round,
// that holds text in one of its cells (letter case ignored). False, and the
// selection left alone, when no row does.
bool find_next_row(ReportView* view, const QString& text);

// The find box of a view (named "查找框"); hidden until Ctrl+F.
QLineEdit* find_box(const ReportView* view);
