#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <filesystem>

#include "chrome/prompts.h"
#include "export/list_export_view.h"
#include "export/save_dialog.h"
#include "support/temp_folder.h"
#include "support/test_run_directory.h"

namespace {

QFileDialog* open_file_dialog() {
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog && dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

// The desktop's own save dialog (no scripted stand-in): the suggested name
// stands in its name box with the extension of the type on show, and
// choosing another type changes the extension with it.
TEST(ExportDialog, choosing_another_type_changes_the_suggested_extension) {
    TestRunDirectory run_dir;
    TempFolder folder;
    const std::string out = folder.file("out");
    std::filesystem::create_directories(out);
    // The folder the last export went to.
    run_dir.write("export.ini", "[export]\r\nfolder=" + out + "\r\n");

    QStringList names_shown;
    bool seen = false;
    QTimer::singleShot(100, [&] {
        QFileDialog* dialog = open_file_dialog();
        if (!dialog) {
            ADD_FAILURE() << "no save dialog on show";
            return;
        }
        auto* name_box = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (!name_box || !types) {
            ADD_FAILURE() << "no name box or type list";
            dialog->reject();
            return;
        }
        seen = true;
        EXPECT_EQ(dialog->directory().absolutePath(), QString::fromStdString(out));
        names_shown << name_box->text();
        // The user picks the next type, then the one after it.
        for (int step = 0; step < 2; ++step) {
            types->setFocus();
            QTest::keyClick(types, Qt::Key_Down);
            names_shown << name_box->text();
        }
        QTest::keyClick(name_box, Qt::Key_Return);
    });
    // A dialog that did not take the name ends the test instead of waiting.
    QTimer::singleShot(5000, [] {
        if (QFileDialog* dialog = open_file_dialog()) {
            ADD_FAILURE() << "the dialog did not take the name";
            dialog->reject();
        }
    });
    QString chosen_filter;
    const QString chosen = ask_save_path_and_filter(
        nullptr, QStringLiteral("选择保存目录"),
        QStringLiteral("Excel表格(*.xls)||") + QString::fromUtf8(kXlsxFilter) +
            QStringLiteral("||") + QString::fromUtf8(kCsvFilter) + QStringLiteral("|"),
        chosen_filter, QStringLiteral("门店账单_交易成功_2026-12-01_2026-12-13.xls"));
    ASSERT_TRUE(seen);
    EXPECT_EQ(names_shown, (QStringList{"门店账单_交易成功_2026-12-01_2026-12-13.xls",
                                        "门店账单_交易成功_2026-12-01_2026-12-13.xlsx",
                                        "门店账单_交易成功_2026-12-01_2026-12-13.csv"}));
    EXPECT_EQ(chosen, QString::fromStdString(out) + "/门店账单_交易成功_2026-12-01_2026-12-13.csv");
    EXPECT_EQ(chosen_filter, "CSV (*.csv)");
}

}  // namespace
