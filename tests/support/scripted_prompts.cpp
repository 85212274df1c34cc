/*
 * Replaces the interactive dialogs with scripted answers for tests. Each dialog call first appends
 * a record of what was asked to a public vector. It then takes the next answer from the matching
 * queue. When that queue is empty, the call fails the current test with ADD_FAILURE and returns a
 * declining value: false, the last button, an empty path or no printer. Messages are only recorded
 * and never fail, and default_printer reads printer_pdf without recording anything.
 */
#include "support/scripted_prompts.h"

#include <gtest/gtest.h>

#include <QPrinter>
#include <QTemporaryDir>

ScriptedPrompts::ScriptedPrompts() {
    // Registers this object through set_prompts, and the destructor hands back nullptr, so the
    // registration lasts exactly as long as the object.
    set_prompts(this);
}

ScriptedPrompts::~ScriptedPrompts() {
    set_prompts(nullptr);
}

QStringList ScriptedPrompts::message_texts() const {
    QStringList texts;
    for (const Message& m : messages) {
        texts << m.text;
    }
    return texts;
}

void ScriptedPrompts::message(QWidget*, const QString& text, const QString& caption,
                              QMessageBox::Icon icon) {
    messages.push_back({caption, text, icon});
}

bool ScriptedPrompts::ask_yes_no(QWidget*, const QString& text, const QString& caption) {
    questions.push_back({caption, text});
    // With nothing queued, the question fails the test without stopping it and answers no, so the
    // code under test goes on as if declined.
    if (answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        return false;
    }
    bool answer = answers.front();
    answers.pop_front();
    return answer;
}

int ScriptedPrompts::ask_choice(QWidget*, const QString& text, const QString& caption,
                                const QStringList& answers) {
    // Inside this method, answers is the parameter holding the button texts, which hides the
    // yes/no queue of the same name.
    choices.push_back({caption, text, answers});
    if (choice_answers.empty()) {
        ADD_FAILURE() << "unexpected question: " << text.toStdString();
        // Unqueued, it picks the last button: for buttons Save, Discard, Cancel it returns 2.
        return static_cast<int>(answers.size()) - 1;
    }
    const int answer = choice_answers.front();
    choice_answers.pop_front();
    return answer;
}

QString ScriptedPrompts::ask_save_file(QWidget*, const QString& title, const QString& directory,
                                       const QString& filters, const QString&) {
    // The selected filter passed in is not recorded here; ask_save_file_as reports a filter of its
    // own.
    save_dialogs.push_back({title, filters, directory});
    if (save_paths.empty()) {
        ADD_FAILURE() << "unexpected save dialog: " << title.toStdString();
        return {};
    }
    QString path = save_paths.front();
    save_paths.pop_front();
    return path;
}

std::unique_ptr<QPrinter> ScriptedPrompts::default_printer() {
    // An empty printer_pdf means there is no default printer; the test is not failed and nothing
    // is recorded.
    if (printer_pdf.isEmpty()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(printer_pdf);
    return printer;
}

std::unique_ptr<QPrinter> ScriptedPrompts::choose_printer(QWidget*, const QString& title,
                                                          const QString& document_name) {
    printer_dialogs.push_back({title, document_name});
    if (printer_choices.empty()) {
        ADD_FAILURE() << "unexpected print dialog: " << title.toStdString();
        return nullptr;
    }
    const QString pdf = printer_choices.front();
    printer_choices.pop_front();
    // A queued empty path is consumed like any answer but acts as a cancelled print dialog.
    if (pdf.isEmpty()) {
        return nullptr;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setDocName(document_name);
    printer->setOutputFormat(QPrinter::PdfFormat);
    printer->setOutputFileName(pdf);
    return printer;
}

QString ScriptedPrompts::ask_save_file_as(QWidget* owner, const QString& title,
                                          const QString& directory, const QString& filters,
                                          const QString& selected_filter, QString& chosen_filter) {
    // The filter is settled before the delegated call pops its path, so a queued filter is used up
    // even when save_paths is empty and the dialog comes back cancelled.
    chosen_filter = selected_filter;
    if (!save_filters.empty()) {
        chosen_filter = save_filters.front();
        save_filters.pop_front();
    }
    return ask_save_file(owner, title, directory, filters, selected_filter);
}

void ScriptedPrompts::print_preview(QWidget*, const QString& title,
                                    const std::function<void(QPrinter&)>& paint) {
    previews << title;
    // Declared before the printer and kept to the end of the method, so the throwaway PDF exists
    // while paint draws into it once; it is deleted on return.
    QTemporaryDir scratch;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(
        preview_pdf.isEmpty() ? scratch.filePath(QStringLiteral("preview.pdf")) : preview_pdf);
    paint(printer);
}
