#pragma once

class QLineEdit;
class QMenu;

// The right-click menu of a page's two time boxes: the box's usual edit
// actions, then the date presets (今天 … 上月), each of which sets both
// boxes to the period's first and last second on the service's clock.
void add_date_preset_menu(QLineEdit* start, QLineEdit* end);

// The menu the right button opens in box (one of the pair); the caller owns
// it. Tests trigger its actions.
QMenu* date_preset_menu(QLineEdit* box, QLineEdit* start, QLineEdit* end);
