/*
 * Turns the program's "|"-separated filter lists into the dialog's ";;" form and shows the save
 * dialog through prompts(), with the first filter entry preselected; the list-export variant
 * starts in the remembered export folder and stores the folder of the file chosen.
 */
#include "export/save_dialog.h"

#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include "chrome/prompts.h"
#include "export/export_folder.h"

QString dialog_filter(const QString& filter) {
    const QString text =
        filter.isEmpty() ? QStringLiteral("TXT文档(*.txt)|*.txt|所有文件(*.*)|*.*") : filter;
    const QStringList pieces = text.split(QLatin1Char('|'));
    QStringList entries;
    // Pieces pair up as description then pattern: "TXT文档(*.txt)|*.txt" becomes "TXT文档(*.txt)
    // (*.txt)", while a lone description or one with an empty pattern stays as written.
    for (int i = 0; i < pieces.size(); i += 2) {
        QString entry = pieces[i];
        if (i + 1 < pieces.size() && !pieces[i + 1].isEmpty()) {
            entry += QStringLiteral(" (") + pieces[i + 1] + QLatin1Char(')');
        }
        entries << entry;
    }
    return entries.join(QStringLiteral(";;"));
}

QString ask_save_path(QWidget* owner, const QString& title, const QString& filter,
                      const QString& directory) {
    const QString filters = dialog_filter(filter);
    // An empty directory falls back to the working directory.
    return prompts().ask_save_file(owner, title.isEmpty() ? QStringLiteral("保存文件") : title,
                                   directory.isEmpty() ? QDir::currentPath() : directory, filters,
                                   filters.section(QStringLiteral(";;"), 0, 0));
}

QString ask_save_path_and_filter(QWidget* owner, const QString& title, const QString& filter,
                                 QString& chosen_filter, const QString& suggested_name) {
    const QString filters = dialog_filter(filter);
    const std::string remembered = remembered_export_folder();
    const QString folder =
        remembered.empty() ? QDir::currentPath() : QString::fromStdString(remembered);
    const QString chosen = prompts().ask_save_file_as(
        owner, title.isEmpty() ? QStringLiteral("保存文件") : title,
        suggested_name.isEmpty() ? folder : QDir(folder).filePath(suggested_name), filters,
        filters.section(QStringLiteral(";;"), 0, 0), chosen_filter);
    // A cancel gives empty text and leaves the remembered folder unchanged.
    if (!chosen.isEmpty()) {
        remember_export_folder(QFileInfo(chosen).absolutePath().toStdString());
    }
    return chosen;
}
