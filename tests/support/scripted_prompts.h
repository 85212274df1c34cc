#pragma once

#include <QMessageBox>
#include <QString>
#include <QStringList>
#include <deque>
#include <vector>

#include "chrome/prompts.h"

// Stands in for every modal question while it exists: records each message,
// answers queued yes/no questions and save dialogs, and fails the test on a
// prompt nobody queued an answer for instead of waiting for a hand.
class ScriptedPrompts : public Prompts {
public:
    struct Message {
        QString caption;
        QString text;
        QMessageBox::Icon icon;
    };
    struct Question {
        QString caption;
        QString text;
    };
    struct PrinterDialog {
        QString title;
        QString document_name;
    };
    struct Choice {
        QString caption;
        QString text;
        QStringList answers;
    };
    struct SaveDialog {
        QString title;
        QString filters;
        // The folder it opened in, with the suggested name when there is one.
        QString directory;
    };

    ScriptedPrompts();
    ~ScriptedPrompts() override;

    std::vector<Message> messages;
    std::vector<Question> questions;
    std::vector<SaveDialog> save_dialogs;
    std::vector<PrinterDialog> printer_dialogs;
    std::deque<bool> answers;
    std::vector<Choice> choices;
    // The index of the answer given to each question with buttons of its own,
    // in turn.
    std::deque<int> choice_answers;
    // An empty path answers as a cancelled dialog.
    std::deque<QString> save_paths;
    // The filter each answered save dialog reports as chosen, in turn; the
    // dialog's selected filter once these run out.
    std::deque<QString> save_filters;
    // Print previews asked for (their titles); each is drawn once into
    // preview_pdf when set, else into a throwaway PDF.
    QStringList previews;
    QString preview_pdf;
    // When set, the default printer prints to this PDF file; else there is none.
    QString printer_pdf;
    // The answers to the print dialog, in turn: the PDF file chosen there; an
    // empty path answers as a cancelled dialog.
    std::deque<QString> printer_choices;

    // The texts of the messages shown so far.
    QStringList message_texts() const;

    void message(QWidget* owner, const QString& text, const QString& caption,
                 QMessageBox::Icon icon) override;
    bool ask_yes_no(QWidget* owner, const QString& text, const QString& caption) override;
    QString ask_save_file(QWidget* owner, const QString& title, const QString& directory,
                          const QString& filters, const QString& selected_filter) override;
    int ask_choice(QWidget* owner, const QString& text, const QString& caption,
                   const QStringList& answers) override;
    std::unique_ptr<QPrinter> default_printer() override;
    std::unique_ptr<QPrinter> choose_printer(QWidget* owner, const QString& title,
                                             const QString& document_name) override;
    QString ask_save_file_as(QWidget* owner, const QString& title, const QString& directory,
                             const QString& filters, const QString& selected_filter,
                             QString& chosen_filter) override;
    void print_preview(QWidget* owner, const QString& title,
                       const std::function<void(QPrinter&)>& paint) override;
};
