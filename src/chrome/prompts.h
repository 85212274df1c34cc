#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

class QPrinter;
class QWidget;

// Every modal question the program asks goes through here: message boxes,
// the yes/no question, the save dialog and the printer. Tests install a
// scripted stand-in so that no window ever waits for a hand.
class Prompts {
public:
    virtual ~Prompts() = default;

    // A modal message with one OK button.
    virtual void message(QWidget* owner, const QString& text, const QString& caption,
                         QMessageBox::Icon icon) = 0;
    // A modal question with Yes and No; true for Yes.
    virtual bool ask_yes_no(QWidget* owner, const QString& text, const QString& caption) = 0;
    // The platform's save dialog; empty text when cancelled.
    virtual QString ask_save_file(QWidget* owner, const QString& title, const QString& directory,
                                  const QString& filters, const QString& selected_filter) = 0;
    // The default printer with its default settings; nullptr when there is none.
    virtual std::unique_ptr<QPrinter> default_printer() = 0;
    // The platform's print dialog for a document named document_name: a
    // printer, or a PDF file, as the user chooses; nullptr when cancelled.
    virtual std::unique_ptr<QPrinter> choose_printer(QWidget* owner, const QString& title,
                                                     const QString& document_name) = 0;

    // The save dialog that also tells which of its filters the user chose
    // (chosen_filter); the selected one when a stand-in cannot say.
    virtual QString ask_save_file_as(QWidget* owner, const QString& title, const QString& directory,
                                     const QString& filters, const QString& selected_filter,
                                     QString& chosen_filter) {
        chosen_filter = selected_filter;
        return ask_save_file(owner, title, directory, filters, selected_filter);
    }
    // A modal question with a button for each answer (the first the
    // default); the index of the one chosen. Closing the question answers as
    // the last button, which is meant to be the one that changes nothing.
    virtual int ask_choice(QWidget* owner, const QString& text, const QString& caption,
                           const QStringList& answers) {
        (void)owner;
        (void)text;
        (void)caption;
        return static_cast<int>(answers.size()) - 1;
    }
    // The print preview of a document that paint draws onto a printer; the
    // user prints from it or closes it.
    virtual void print_preview(QWidget* owner, const QString& title,
                               const std::function<void(QPrinter&)>& paint) = 0;
};

Prompts& prompts();
// Installs a stand-in (tests); nullptr restores the real one. Not owned.
void set_prompts(Prompts* stand_in);

// The program's usual message: caption "信息：", information icon, OK.
void show_message(QWidget* owner, const QString& text);
