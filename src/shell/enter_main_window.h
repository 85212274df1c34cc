#pragma once

class MainWindow;

// Brings the signed-in shop into the main window, in this order: the skin,
// the task pool started (the window keeps processing its messages while the
// workers come up), the window made (its bill time boxes show the current
// time), "set names GBK" on PaymentsDb, the shop's staff read once for the
// staff page's list and the staff choice, the fee rates read from sxf.ini, the hot key
// registered; then the window shows, at the size the user left it.
// There is one main window per run: while it exists, this returns it and
// does nothing else.
MainWindow* enter_main_window();
