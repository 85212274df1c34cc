#include "chrome/prompts.h"

#include <QFileDialog>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>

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

    QString ask_save_file(QWidget* owner, const QString& title, const QString& directory,
                          const QString& filters, const QString& selected_filter) override {
        QString chosen_filter;
        return ask_save_file_as(owner, title, directory, filters, selected_filter, chosen_filter);
    }

    QString ask_save_file_as(QWidget* owner, const QString& title, const QString& directory,
                             const QString& filters, const QString& selected_filter,
                             QString& chosen_filter) override {
        chosen_filter = selected_filter;
        // No overwrite question: an existing file is replaced, as the
        // client always did.
        return QFileDialog::getSaveFileName(owner, title, directory, filters, &chosen_filter,
                                            QFileDialog::DontConfirmOverwrite);
    }

    void print_preview(QWidget* owner, const QString& title,
                       const std::function<void(QPrinter&)>& paint) override {
        QPrinter printer(QPrinter::HighResolution);
        QPrintPreviewDialog dialog(&printer, owner);
        dialog.setWindowTitle(title);
        QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                         [&paint](QPrinter* target) { paint(*target); });
        dialog.exec();
    }

    std::unique_ptr<QPrinter> default_printer() override {
        QPrinterInfo info = QPrinterInfo::defaultPrinter();
        if (info.isNull()) {
            return nullptr;
        }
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
