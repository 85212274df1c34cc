#include "staff/refund_password_window.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>

#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "core/replacing_file.h"
#include "core/session.h"
#include "db/db_access.h"
#include "export/export_file_name.h"
#include "export/save_dialog.h"
#include "staff/refund_password.h"
#include "staff/staff_statements.h"

RefundPasswordWindow::RefundPasswordWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("RefundPasswordWindow"));
    setWindowTitle(QString());
    setFixedSize(425, 210);
    move(50, 50);
    form_transparent_label(this, QStringLiteral("透明标签1"),
                           QStringLiteral("退款密码非常重要，泄露有风险！"), {112, 28, 192, 24});
    QLabel* advice = form_transparent_label(
        this, QStringLiteral("透明标签2"),
        QStringLiteral("出于安全考虑，程序不保存密码，请点击获取密码后妥善保管！\n\n"
                       "如若遗忘，可再次点击获取密码。"),
        {24, 72, 368, 48});
    advice->setWordWrap(true);
    QPushButton* get =
        form_button(this, QStringLiteral("按钮1"), QStringLiteral("获取密码"), {304, 128, 80, 32});
    get->setAutoDefault(false);
    connect(get, &QPushButton::clicked, this, &RefundPasswordWindow::generate);
}

// The file comes first and the database last, so that the password that is
// in force is always one the user holds: a cancelled dialog or an unwritable
// file changes nothing, and a refused update takes the file back.
void RefundPasswordWindow::generate() {
    const QString chosen =
        ask_save_path(this, QStringLiteral("选择保存目录"), QStringLiteral("退款密码(*.txt)"));
    if (chosen.isEmpty()) {
        return;
    }
    const std::string path = txt_file_name(chosen.toStdString());
    const std::string password = draw_refund_password();
    if (password.empty()) {
        show_message(this, QStringLiteral("发生错误，请再试一次"));
        return;
    }
    // A file already there may hold the password still in force: keep its
    // bytes to put back should the database refuse the new one.
    QFile previous(QString::fromStdString(path));
    const bool had_previous = previous.open(QIODevice::ReadOnly);
    const QByteArray previous_bytes = had_previous ? previous.readAll() : QByteArray();
    previous.close();
    if (!write_refund_password_file(path, password)) {
        show_message(
            this,
            QStringLiteral("文件无法写入：%1\n退款密码未更改。").arg(QString::fromStdString(path)));
        return;
    }
    // On a worker with its own copy of the connection and shop. Storing the
    // same password twice gives the same row, so after a lost connection the
    // update may be sent again.
    const std::shared_ptr<DbConnection> db = session().payments_db;
    const Statement update = refund_password_statement(password, session().shopid);
    DbOutcome stored = DbOutcome::unreachable;
    run_busy_work(this, QStringLiteral("正在保存..."), [&] {
        stored = db_write(db.get(), update, DbStatementKind::idempotent_write).outcome;
    });
    if (stored == DbOutcome::outcome_unknown) {
        // The new password may be in force: the file keeps it, and a new
        // click replaces both.
        show_message(this,
                     QStringLiteral("无法确认新退款密码是否已保存到服务器。文件中保留了新密码，"
                                    "请稍后再次点击“获取密码”。"));
        return;
    }
    if (stored != DbOutcome::done) {
        if (had_previous) {
            replace_file_contents(path, previous_bytes.toStdString(), 0600);
        } else {
            QFile::remove(QString::fromStdString(path));
        }
        show_message(this, QStringLiteral("发生错误，请再试一次"));
        return;
    }
    show_message(this, QStringLiteral("写出成功！"));
    accept();
}
