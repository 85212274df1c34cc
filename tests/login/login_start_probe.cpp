// Starts LoginWindow as the program does, in a process of its own, so that
// a test can see how the start-up ends. Every message goes to messages.txt
// in the run directory (XINGHE_RUN_DIR) as it is shown.
//
// Exit code kStartReturned: the window was made and the program would run.

#include "login_start_probe.h"

#include <QApplication>
#include <QPrinter>
#include <fstream>

#include "chrome/prompts.h"
#include "core/deploy_settings.h"
#include "core/program.h"
#include "core/run_directory.h"
#include "login/login_window.h"

namespace {

class RecordedPrompts : public Prompts {
public:
    void message(QWidget*, const QString& text, const QString& caption,
                 QMessageBox::Icon) override {
        std::ofstream(run_file("messages.txt"), std::ios::app) << caption.toStdString() << "\n"
                                                               << text.toStdString() << "\n";
    }
    bool ask_yes_no(QWidget*, const QString&, const QString&) override { return false; }
    QString ask_save_file(QWidget*, const QString&, const QString&, const QString&,
                          const QString&) override {
        return {};
    }
    std::unique_ptr<QPrinter> default_printer() override { return nullptr; }
    std::unique_ptr<QPrinter> choose_printer(QWidget*, const QString&, const QString&) override {
        return nullptr;
    }
    void print_preview(QWidget*, const QString&, const std::function<void(QPrinter&)>&) override {}
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    register_exit_cleanup();
    RecordedPrompts prompts;
    set_prompts(&prompts);
    use_deploy_settings(load_deploy_settings());
    auto* login = new LoginWindow;
    delete login;
    set_prompts(nullptr);
    return kStartReturned;
}
