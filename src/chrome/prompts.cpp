#include "chrome/prompts.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QPushButton>
#include <algorithm>
#include <vector>

namespace {

class DesktopPrompts : public Prompts {
public:
    void message(QWidget* owner, const QString& text, const QString& caption,
                 QMessageBox::Icon icon) override {
        QMessageBox box(icon, caption, text, QMessageBox::Ok, owner);
        box.exec();
    }

    bool ask_yes_no(QWidget* owner, const QString& text, const QString& caption) override {
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::Yes | QMessageBox::No,
                        owner);
        return box.exec() == QMessageBox::Yes;
    }

    int ask_choice(QWidget* owner, const QString& text, const QString& caption,
                   const QStringList& answers) override {
        // NoButton, so that the only buttons are the answers added below.
        QMessageBox box(QMessageBox::Question, caption, text, QMessageBox::NoButton, owner);
        std::vector<QAbstractButton*> buttons;
        for (qsizetype i = 0; i < answers.size(); ++i) {
            const bool last = i + 1 == answers.size();
            // Every answer but the last accepts. The last takes the reject role, so closing the
            // box counts as choosing it.
            buttons.push_back(box.addButton(
                answers[i], last ? QMessageBox::RejectRole : QMessageBox::AcceptRole));
        }
        if (!buttons.empty()) {
            box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
            box.setEscapeButton(buttons.back());
        }
        box.exec();
        // A box closed without any of these buttons answers as the last one. With no answers at
        // all the result is -1.
        const auto chosen = std::find(buttons.begin(), buttons.end(), box.clickedButton());
        return chosen == buttons.end() ? static_cast<int>(buttons.size()) - 1
                                       : static_cast<int>(chosen - buttons.begin());
    }

    QString ask_save_file(QWidget* owner, const QString& title, const QString& directory,
                          const QString& filters, const QString& selected_filter) override {
        QString chosen_filter;
        return ask_save_file_as(owner, title, directory, filters, selected_filter, chosen_filter);
    }

    QString ask_save_file_as(QWidget* owner, const QString& title, const QString& directory,
                             const QString& filters, const QString& selected_filter,
                             QString& chosen_filter) override {
        // Set before the dialog, so that a cancel leaves the caller's selected filter.
        chosen_filter = selected_filter;
        // directory may end in a suggested file name.
        const QFileInfo place(directory);
        // isDir checks the file system, so a folder that does not exist also counts as a file
        // path. For /tmp/list.xls the dialog opens in /tmp with list.xls in its name box.
        const bool folder_only = directory.isEmpty() || place.isDir();
        QFileDialog dialog(owner, title, folder_only ? directory : place.absolutePath(), filters);
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setFileMode(QFileDialog::AnyFile);
        // No overwrite question: an existing file is replaced, as the
        // client always did.
        dialog.setOption(QFileDialog::DontConfirmOverwrite);
        // Qt's own dialog: choosing another type changes the extension of the
        // name in its box, on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.selectNameFilter(selected_filter);
        if (!folder_only) {
            dialog.selectFile(place.fileName());
        }
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) {
            return {};
        }
        chosen_filter = dialog.selectedNameFilter();
        return dialog.selectedFiles().constFirst();
    }

    void print_preview(QWidget* owner, const QString& title,
                       const std::function<void(QPrinter&)>& paint) override {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, owner);
        dialog.setWindowTitle(title);
        // The lambda holds paint by reference, which works only because exec below returns before
        // this function does. Each redraw of the preview calls paint again on the printer.
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(*target); });
        dialog.exec();
    }

    std::unique_ptr<QPrinter> default_printer() override {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            return nullptr;
        }
        // The printer and its settings now belong to the caller.
        return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    }

    std::unique_ptr<QPrinter> choose_printer(QWidget* owner, const QString& title,
                                             const QString& document_name) override {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        // The dialog names a PDF file after the document.
        printer->setDocName(document_name);
        QPrintDialog dialog(printer.get(), owner);
        dialog.setWindowTitle(title);
        // One receipt: no page ranges to choose from.
        dialog.setOptions(QAbstractPrintDialog::PrintToFile |
                          QAbstractPrintDialog::PrintShowPageSize);
        // On cancel the unique_ptr deletes the printer. On accept its settings are the printer,
        // file and page size the user chose.
        if (dialog.exec() != QDialog::Accepted) {
            return nullptr;
        }
        return printer;
    }
};

DesktopPrompts desktop_prompts;
Prompts* current = nullptr;

}  // namespace

Prompts& prompts() {
    return current ? *current : desktop_prompts;
}

void set_prompts(Prompts* stand_in) {
    current = stand_in;
}

void show_message(QWidget* owner, const QString& text) {
    prompts().message(owner, text, QStringLiteral("信息："), QMessageBox::Information);
}
