/*
 * Tests the dialog that hands out a new refund password. A click on 按钮1 asks for a save path
 * through prompts_, writes a GBK text file, and stores the same six characters in re_passwd of the
 * shop's qtx_shop_member row. The cases cover success, a killed session connection, an update lost
 * twice, a cancelled dialog, an unwritable path and a null connection. Each case checks which of
 * the file and the database changed.
 */
#include "staff/refund_password_window.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <thread>

#include "core/session.h"
#include "core/text_encoding.h"
#include "staff/refund_password.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

// The tests compare this intro only after GBK conversion, so its share of the file is
// to_gbk(kIntro).size() bytes, not its UTF-8 length.
const std::string kIntro = "您的退款密码是：";

class RefundPasswordWindowTest : public SignedInTest {
protected:
    // Reads the column through the test's own connection, so it sees only what the dialog
    // committed. The cancel and failure cases expect the value the fixture started with.
    std::string stored_password() {
        return query_text(
            db(), "SELECT re_passwd FROM qtx_shop_member WHERE shopid = '" + shop_->shopid + "'");
    }
    // The path is queued before the click, because the save dialog that the click opens takes its
    // answer from save_paths.
    void get_password(RefundPasswordWindow& window, const QString& path) {
        prompts_.save_paths.push_back(path);
        QTest::mouseClick(window.findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    }
};

TEST_F(RefundPasswordWindowTest, shows_its_texts) {
    RefundPasswordWindow window;
    EXPECT_EQ(window.size(), QSize(425, 210));
    EXPECT_EQ(window.findChild<QLabel*>("透明标签1")->text(), "退款密码非常重要，泄露有风险！");
    EXPECT_EQ(window.findChild<QPushButton*>("按钮1")->text(), "获取密码");
}

TEST_F(RefundPasswordWindowTest, writes_the_new_password_to_the_file_and_the_database) {
    RefundPasswordWindow window;
    // The path has no extension, yet the file read back is refund.txt, so the window adds the
    // suffix itself.
    get_password(window, QString::fromStdString(run_dir_.file("refund")));
    EXPECT_EQ(prompts_.save_dialogs.at(0).title, "选择保存目录");
    EXPECT_EQ(prompts_.message_texts(), QStringList{"写出成功！"});
    const std::string bytes = run_dir_.read("refund.txt");
    // The file holds the GBK intro followed by exactly six password bytes and nothing else. An
    // intro of N bytes in GBK therefore gives a file of N+6 bytes.
    ASSERT_EQ(bytes.size(), to_gbk(kIntro).size() + 6);
    EXPECT_EQ(from_gbk(bytes.substr(0, bytes.size() - 6)), kIntro);
    // The last six bytes must equal the stored column, which shows that the file and the database
    // got the same value.
    EXPECT_EQ(bytes.substr(bytes.size() - 6), stored_password());
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(RefundPasswordWindowTest, a_connection_the_server_closed_is_opened_again_for_the_update) {
    // Kills the session's payments connection on the server from the test's connection. The
    // window's update must open a new connection and still succeed.
    run_sql(db(), "KILL " + query_text(session().payments_db.get(), "SELECT CONNECTION_ID()"));
    RefundPasswordWindow window;
    get_password(window, QString::fromStdString(run_dir_.file("refund")));
    EXPECT_EQ(prompts_.message_texts(), QStringList{"写出成功！"});
    const std::string bytes = run_dir_.read("refund.txt");
    ASSERT_GE(bytes.size(), 6u);
    EXPECT_EQ(bytes.substr(bytes.size() - 6), stored_password());
}

TEST_F(RefundPasswordWindowTest, an_update_lost_on_the_way_twice_keeps_the_new_file) {
    // The file already holds text, so the check below shows it is overwritten even when the
    // server's answer never arrives.
    run_dir_.write("refund.txt", "the password before");
    // The update waits for the lock held here; its connection is killed, and
    // so is that of its one resend.
    DbConnectionOwner holder = connect_payments_db();
    // A READ lock held by another connection blocks the window's UPDATE, which keeps it waiting
    // until the killer thread finds it.
    lock_tables(holder.get(), "qtx_shop_member READ");
    std::thread killer([&] {
        DbConnectionOwner watcher = connect_payments_db();
        for (int loss = 0; loss < 2; ++loss) {
            // Finds the connection blocked on the lock, matched by the shop id. The loop runs
            // twice: once for the update and once for its resend.
            const std::string id = session_waiting_for_lock(watcher.get(), shop_->shopid);
            ASSERT_FALSE(id.empty());
            run_sql(watcher.get(), "KILL CONNECTION " + id);
        }
    });
    RefundPasswordWindow window;
    get_password(window, QString::fromStdString(run_dir_.file("refund")));
    // Joined before the unlock, so both kills happen while the update is still blocked.
    killer.join();
    run_sql(holder.get(), "UNLOCK TABLES");
    ASSERT_EQ(prompts_.messages.size(), 1u);
    // Exactly one message, and it is the unconfirmed-save warning, matched only by its prefix.
    EXPECT_TRUE(prompts_.messages[0].text.startsWith("无法确认新退款密码是否已保存到服务器"));
    // The file holds the new password, which may be the one in force.
    const std::string bytes = run_dir_.read("refund.txt");
    ASSERT_EQ(bytes.size(), to_gbk(kIntro).size() + 6);
    // Only the form of the password is checked, since whether the server kept it cannot be known.
    EXPECT_TRUE(is_refund_password(bytes.substr(bytes.size() - 6)));
}

TEST_F(RefundPasswordWindowTest, a_cancelled_dialog_changes_nothing) {
    RefundPasswordWindow window;
    // An empty path is what a cancelled save dialog returns. No message follows and no update is
    // sent.
    get_password(window, QString());
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(stored_password(), "");
}

TEST_F(RefundPasswordWindowTest, an_unwritable_file_leaves_the_password_in_force) {
    RefundPasswordWindow window;
    // The parent folders do not exist, so the write fails and the message names the file. The
    // database stays unchanged because the file is written before the update.
    get_password(window, QString::fromStdString(run_dir_.file("missing/folder/refund.txt")));
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.contains("refund.txt"));
    EXPECT_EQ(stored_password(), "");
}

TEST_F(RefundPasswordWindowTest, a_refused_update_takes_the_file_back) {
    // old.txt already holds text, which a failed update must restore.
    run_dir_.write("old.txt", "the password still in force");
    std::shared_ptr<DbConnection> connection = session().payments_db;
    // A null payments_db makes every update fail. The connection is kept and put back afterwards
    // so the fixture still has one.
    session().payments_db = nullptr;
    RefundPasswordWindow window;
    get_password(window, QString::fromStdString(run_dir_.file("old.txt")));
    // A path that did not exist before: after the failed update, the file the window created there
    // is removed.
    get_password(window, QString::fromStdString(run_dir_.file("new.txt")));
    session().payments_db = connection;
    EXPECT_EQ(prompts_.message_texts(),
              (QStringList{"发生错误，请再试一次", "发生错误，请再试一次"}));
    EXPECT_EQ(run_dir_.read("old.txt"), "the password still in force");
    EXPECT_FALSE(std::filesystem::exists(run_dir_.path() / "new.txt"));
    EXPECT_EQ(stored_password(), "");
}

}  // namespace
