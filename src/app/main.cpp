/*
 * Starts the desktop program: the Qt application first, then translations, the failure log, exit
 * cleanup, the run directory and the deploy settings, in that order, before the login window
 * shows; only its signed_in signal opens the main window.
 */
#include <QApplication>

#include "chrome/failure_log_file.h"
#include "chrome/qt_translations.h"
#include "core/deploy_settings.h"
#include "core/program.h"
#include "core/run_directory.h"
#include "login/login_window.h"
#include "shell/enter_main_window.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    // Ties the windows to the menu entry and its icon (Wayland, task bars).
    QGuiApplication::setDesktopFileName(QStringLiteral(XINGHE_APP_ID));
    install_qt_translations();
    install_failure_log(default_failure_log_path());
    register_exit_cleanup();
    prepare_run_directory(current_run_directory_places());
    use_deploy_settings(load_deploy_settings());

    auto* login = new LoginWindow;
    QObject::connect(login, &LoginWindow::signed_in, [] { enter_main_window(); });
    login->show();

    // The event loop's exit code is not passed on: main returns 0 however the loop ends.
    app.exec();
    return 0;
}
