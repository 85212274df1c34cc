/*
 * Drives the staff page of the main window through its widgets. Tests type into 编辑框1–3, click
 * 按钮2/3/4 and queue yes/no answers in prompts_. Each change is then checked in the database, in
 * the message shown, in the boxes and in the staff choice 组合框1. StaffListTest inserts rows
 * directly, as another PC would. It checks that the list 员工列表框 and its notice 员工列表提示 are read
 * again after each change or 刷新 click, and that sign-in reads the staff only once.
 */
#include "staff/staff_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <functional>
#include <thread>

#include "core/credentials.h"
#include "core/session.h"
#include "lists/report_view.h"
#include "shell/main_window.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

class StaffPageTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // The staff page is page 1, and controls are found there by object name through
        // control<T>.
        main_window()->show_page(1);
    }
    void type(const char* box, const std::string& text) {
        control<QLineEdit>(box)->setText(QString::fromStdString(text));
    }
    void click(const char* button) {
        QTest::mouseClick(control<QPushButton>(button), Qt::LeftButton);
    }
    // Returns an empty text once the row is gone, which the delete test relies on.
    std::string member_field(const std::string& workid, const char* column) {
        return query_text(db(), std::string("SELECT ") + column +
                                    " FROM qtx_shop_sub_member WHERE workid = '" + workid + "'");
    }
    QStringList staff_entries() {
        auto* choice = control<QComboBox>("组合框1");
        QStringList entries;
        for (int i = 0; i < choice->count(); ++i) {
            entries << choice->itemText(i);
        }
        return entries;
    }
};

TEST_F(StaffPageTest, adds_a_member_and_rebuilds_the_staff_choice) {
    const std::string workid = unique_id("A");
    // Index 0 is chosen first, so the check after the rebuild shows the choice is back on the
    // all-staff entry.
    control<QComboBox>("组合框1")->setCurrentIndex(0);
    type("编辑框1", workid);
    type("编辑框2", "王五");
    type("编辑框3", "pw");
    click("按钮4");
    ASSERT_EQ(prompts_.messages.size(), 1u);
    // The success message repeats the work id, the name and the plain password, separated by \r\n.
    EXPECT_EQ(prompts_.messages[0].text.toStdString(),
              "新增成功！\r\n员工编号：" + workid + "\r\n员工姓名：王五\r\n员工密码：pw");
    // Stored as the digest and in this shop, although the message shows the plain password.
    EXPECT_EQ(member_field(workid, "passwd"), md5_hex("pw"));
    EXPECT_EQ(member_field(workid, "shopid"), shop_->shopid);
    // The boxes are cleared only after a successful add.
    EXPECT_EQ(control<QLineEdit>("编辑框1")->text(), "");
    EXPECT_EQ(staff_entries(), (QStringList{"全部员工", QString::fromStdString("王五 " + workid)}));
    EXPECT_EQ(control<QComboBox>("组合框1")->currentIndex(), 0);
}

TEST_F(StaffPageTest, an_add_whose_connection_is_lost_on_the_way_is_of_unknown_outcome) {
    const std::string workid = unique_id("U");
    type("编辑框1", workid);
    type("编辑框2", "赵六");
    type("编辑框3", "pw");
    // The insert waits for the lock held here; its connection is then killed.
    DbConnectionOwner holder = connect_payments_db();
    // The READ lock makes the insert wait until the killer thread finds and kills its connection.
    lock_tables(holder.get(), "qtx_shop_sub_member READ");
    StatementLog log;
    std::thread killer([&] {
        DbConnectionOwner watcher = connect_payments_db();
        // The blocked connection is found by the work id in its statement.
        const std::string id = session_waiting_for_lock(watcher.get(), workid);
        ASSERT_FALSE(id.empty());
        run_sql(watcher.get(), "KILL CONNECTION " + id);
    });
    click("按钮4");
    killer.join();
    run_sql(holder.get(), "UNLOCK TABLES");
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{"与服务器的连接在操作时中断，无法确定操作是否已完成。请核对后再试。"});
    // An add whose result is unknown is not resent, so the member cannot be inserted twice. The
    // log therefore holds exactly one insert.
    EXPECT_EQ(std::count_if(log.sent.begin(), log.sent.end(),
                            [](const std::string& s) { return s.starts_with("insert into"); }),
              1)
        << "never sent twice";
    // At most one row: the killed insert may or may not have been committed.
    EXPECT_LE(std::stoi(query_text(db(),
                                   "SELECT COUNT(*) FROM qtx_shop_sub_member WHERE "
                                   "workid = '" +
                                       workid + "'")),
              1);
    // The boxes keep what was typed, for the clerk to check and retry.
    EXPECT_EQ(control<QLineEdit>("编辑框1")->text().toStdString(), workid);
}

TEST_F(StaffPageTest, refuses_a_work_id_any_shop_uses) {
    const std::string taken = unique_id("T");
    // A row of another shop, enough to make the work id taken.
    run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" + taken +
                      "', '别家', 'another-shop')");
    type("编辑框1", taken);
    type("编辑框2", "重复");
    type("编辑框3", "pw");
    click("按钮4");
    EXPECT_EQ(prompts_.message_texts(), QStringList{"当前商户已存在此员工编号，请换一个"});
    // After the refusal the boxes keep their text.
    EXPECT_EQ(control<QLineEdit>("编辑框2")->text(), "重复");
    run_sql(db(), "DELETE FROM qtx_shop_sub_member WHERE workid = '" + taken + "'");
}

TEST_F(StaffPageTest, an_empty_box_or_a_value_too_long_is_named_and_nothing_is_added) {
    const std::string workid = unique_id("E");
    struct Case {
        std::string workid;
        std::string name;
        std::string password;
        const char* message;
    };
    // The first three cases are refused before anything is sent. The too-long name is refused by
    // the database and gets its own message.
    const Case cases[] = {
        {"", "王五", "pw", "请填写员工编号。"},
        {workid, "", "pw", "请填写员工姓名。"},
        {workid, "王五", "", "请填写登录密码。"},
        {workid, std::string(75, 'x'), "pw", "员工姓名太长，数据库未接受。请缩短后再试。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        // Messages are cleared so that each case sees only its own.
        prompts_.messages.clear();
        type("编辑框1", c.workid);
        type("编辑框2", c.name);
        type("编辑框3", c.password);
        click("按钮4");
        EXPECT_EQ(prompts_.message_texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(control<QLineEdit>("编辑框1")->text().toStdString(), c.workid) << "kept to mend";
    }
    EXPECT_EQ(query_text(
                  db(), "SELECT COUNT(*) FROM qtx_shop_sub_member WHERE workid = '" + workid + "'"),
              "0");
}

TEST_F(StaffPageTest, deletes_only_after_yes_and_only_in_this_shop) {
    const std::string mine = unique_id("M");
    const std::string theirs = unique_id("O");
    run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" + mine +
                      "', '张三', '" + shop_->shopid + "'), ('" + theirs + "', '李四', 'other')");
    type("编辑框1", mine);
    // Answering no to the confirmation leaves the row in place.
    prompts_.answers = {false};
    click("按钮2");
    EXPECT_EQ(prompts_.questions.at(0).text.toStdString(), "确定删除编号：" + mine + "的员工吗？");
    EXPECT_EQ(member_field(mine, "name"), "张三");

    prompts_.answers = {true};
    click("按钮2");
    EXPECT_EQ(prompts_.message_texts(), QStringList{"当前员工删除成功！"});
    EXPECT_EQ(member_field(mine, "name"), "");
    // After the delete, the staff choice is rebuilt down to the all-staff entry.
    EXPECT_EQ(staff_entries(), QStringList{"全部员工"});

    type("编辑框1", theirs);
    prompts_.answers = {true};
    click("按钮2");
    // Another shop's member gets the no-such-member message, and its row stays.
    EXPECT_EQ(prompts_.messages.back().text.toStdString(), "本门店没有编号为" + theirs + "的员工");
    EXPECT_EQ(member_field(theirs, "name"), "李四");
    run_sql(db(), "DELETE FROM qtx_shop_sub_member WHERE workid = '" + theirs + "'");
}

TEST_F(StaffPageTest, resets_the_password_of_this_shops_member_only) {
    const std::string mine = unique_id("M");
    const std::string theirs = unique_id("O");
    run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, passwd, shopid) VALUES ('" +
                      mine + "', '张三', 'x', '" + shop_->shopid + "'), ('" + theirs +
                      "', '李四', 'x', 'other')");
    type("编辑框1", mine);
    prompts_.answers = {false};
    click("按钮3");
    // The confirmation names the default password before anything is sent, and answering no leaves
    // passwd as it was.
    EXPECT_EQ(prompts_.questions.at(0).text.toStdString(),
              "确定把编号：" + mine + "的员工密码重置为：kqz947 吗？");
    EXPECT_TRUE(prompts_.messages.empty());
    EXPECT_EQ(member_field(mine, "passwd"), "x") << "No resets nothing";

    prompts_.answers = {true};
    click("按钮3");
    EXPECT_EQ(prompts_.messages.back().text.toStdString(),
              "当前编号：" + mine + "密码已重置为：kqz947");
    // The default is stored as its md5 digest.
    EXPECT_EQ(member_field(mine, "passwd"), md5_hex("kqz947"));
    // The work id box is cleared only after a successful reset.
    EXPECT_EQ(control<QLineEdit>("编辑框1")->text(), "");

    type("编辑框1", theirs);
    prompts_.answers = {true};
    click("按钮3");
    EXPECT_EQ(prompts_.messages.back().text.toStdString(), "本门店没有编号为" + theirs + "的员工");
    EXPECT_EQ(member_field(theirs, "passwd"), "x");
    run_sql(db(), "DELETE FROM qtx_shop_sub_member WHERE workid = '" + theirs + "'");
}

// The page lists the shop's members, read from the server at sign-in and
// again after every change: a member added meanwhile by another PC shows
// too, another shop's never.
class StaffListTest : public StaffPageTest {
protected:
    void SetUp() override {
        // Calls SignedInTest::SetUp rather than StaffPageTest::SetUp, so the rows are inserted
        // before show_page first builds the window and its sign-in read sees them.
        SignedInTest::SetUp();
        first_ = add_member("A", "张三");
        second_ = add_member("B", "李四");
        theirs_ = unique_id("O");
        run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" + theirs_ +
                          "', '别家', 'another-shop')");
        main_window()->show_page(1);
    }
    void TearDown() override {
        run_sql(db(), "DELETE FROM qtx_shop_sub_member WHERE workid = '" + theirs_ + "'");
        StaffPageTest::TearDown();
    }
    // A member stored directly, as another PC would.
    std::string add_member(const char* prefix, const std::string& name) {
        const std::string workid = unique_id(prefix);
        run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" + workid +
                          "', '" + name + "', '" + shop_->shopid + "')");
        return workid;
    }
    std::vector<std::string> listed() {
        // Joins cells 0 and 1 and sorts the result, so the order of the server's rows does not
        // matter.
        TextTableModel* rows = control<ReportView>("员工列表框")->rows();
        std::vector<std::string> members;
        for (int r = 0; r < rows->row_count(); ++r) {
            members.push_back(rows->cell(r, 0) + " " + rows->cell(r, 1));
        }
        std::sort(members.begin(), members.end());
        return members;
    }
    QLabel* notice() { return control<QLabel>("员工列表提示"); }

    std::string first_;
    std::string second_;
    std::string theirs_;
};

TEST_F(StaffListTest, lists_the_members_after_sign_in_and_after_each_change) {
    // Sorted order: the A prefix sorts before the B prefix.
    std::vector<std::string> expected = {first_ + " 张三", second_ + " 李四"};  // A… before B…
    EXPECT_EQ(listed(), expected);
    EXPECT_TRUE(notice()->isHidden());

    const std::string added = unique_id("C");
    // listed_now is added to the expected list and gone_now removed; an empty string means no such
    // entry.
    struct Step {
        const char* what;
        std::function<void()> act;
        std::string listed_now;
        std::string gone_now;
    };
    const Step steps[] = {
        {"add",
         [&] {
             type("编辑框1", added);
             type("编辑框2", "王五");
             type("编辑框3", "pw");
             click("按钮4");
         },
         added + " 王五", ""},
        {"delete",
         [&] {
             type("编辑框1", first_);
             prompts_.answers = {true};
             click("按钮2");
         },
         "", first_ + " 张三"},
        {"reset password",
         [&] {
             type("编辑框1", second_);
             prompts_.answers = {true};
             click("按钮3");
         },
         "", ""},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        // A member another PC adds before the change: listed only when the
        // list is read again.
        expected.push_back(add_member("S", "赵六") + " 赵六");
        if (!step.listed_now.empty()) {
            expected.push_back(step.listed_now);
        }
        // Erasing an empty gone_now removes nothing, since no expected entry is empty.
        std::erase(expected, step.gone_now);
        std::sort(expected.begin(), expected.end());
        prompts_.messages.clear();
        step.act();
        // The re-read after the change adds no message of its own.
        EXPECT_EQ(prompts_.messages.size(), 1u) << "the change's own message alone";
        EXPECT_EQ(listed(), expected);
        EXPECT_TRUE(notice()->isHidden());
    }
}

TEST_F(StaffListTest, a_list_that_cannot_be_read_says_so_and_an_empty_shop_says_that) {
    struct Case {
        const char* what;
        bool connection;
        bool members;
        std::vector<std::string> listed;
        const char* notice;
        QStringList messages;
    };
    const Case cases[] = {
        {"members", true, true, {first_ + " 张三", second_ + " 李四"}, "", {}},
        {"no connection",
         false,
         true,
         {},
         "未能从服务器读取员工列表，请检查网络连接后点击“刷新”。",
         {QStringLiteral(
             "未能从服务器读取员工列表，列表中没有显示任何员工。请检查网络连接后点击“刷新”。")}},
        {"no members", true, false, {}, "本店还没有员工。", {}},
    };
    // The connection is kept so it can be restored after each refresh.
    const std::shared_ptr<DbConnection> connection = session().payments_db;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The no-members case deletes all of this shop's rows first.
        if (!c.members) {
            run_sql(db(), "DELETE FROM qtx_shop_sub_member WHERE shopid = '" + shop_->shopid + "'");
        }
        prompts_.messages.clear();
        if (!c.connection) {
            // A null connection makes the refresh read fail. It is restored right after the click.
            session().payments_db = nullptr;
        }
        click("员工刷新按钮");
        session().payments_db = connection;
        EXPECT_EQ(listed(), c.listed);
        EXPECT_EQ(notice()->text(), QString::fromUtf8(c.notice));
        // The notice is hidden exactly when its text is empty.
        EXPECT_EQ(notice()->isHidden(), std::string(c.notice).empty());
        EXPECT_EQ(prompts_.message_texts(), c.messages);
    }
}

// At sign-in the staff choice already tells of a failed read: the list says
// it where it stands, without a second message.
TEST_F(SignedInTest, a_staff_list_unread_at_sign_in_says_so_in_the_list) {
    run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" +
                      unique_id("A") + "', '张三', '" + shop_->shopid + "')");
    // Reset before main_window() builds the window, so the read at sign-in fails.
    session().payments_db.reset();
    main_window();
    // No rows appear and the notice is set. The only message is the one about the staff choice.
    EXPECT_EQ(control<ReportView>("员工列表框")->rows()->row_count(), 0);
    EXPECT_EQ(control<QLabel>("员工列表提示")->text(),
              "未能从服务器读取员工列表，请检查网络连接后点击“刷新”。");
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{QStringLiteral(
                  "未能从服务器读取员工列表，员工选择中暂时只有“全部员工”。请检查网络连接。")});
}


// The shop's staff are read once at sign-in, for the staff page's list and
// the bill page's staff choice alike.
TEST_F(SignedInTest, the_staff_are_read_once_for_the_list_and_the_staff_choice) {
    const std::string workid = unique_id("A");
    run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" + workid +
                      "', '张三', '" + shop_->shopid + "')");
    const std::string staff_statement =
        "SELECT * FROM qtx_shop_sub_member where shopid = '" + shop_->shopid + "'";
    // The log starts before the window is built, so the sign-in reads are counted.
    StatementLog log;
    main_window();
    // A single read serves both the list and the staff choice.
    EXPECT_EQ(std::count(log.sent.begin(), log.sent.end(), staff_statement), 1);
    auto* choice = control<QComboBox>("组合框1");
    // Two items: the all-staff entry and the inserted member.
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(1).toStdString(), "张三 " + workid);
    EXPECT_EQ(control<ReportView>("员工列表框")->rows()->row_count(), 1);
}

// 刷新 (or a password reset) reads the same staff again: the cashier chosen
// on the bill page stays chosen; staff that changed rebuild the choice.
TEST_F(StaffListTest, the_staff_choice_stays_while_the_staff_stay_the_same) {
    auto* choice = control<QComboBox>("组合框1");
    // Three items: the all-staff entry, first_ and second_.
    ASSERT_EQ(choice->count(), 3);
    choice->setCurrentIndex(2);
    const QString chosen = choice->currentText();

    // The same members come back, so the choice is not rebuilt and the selection stays.
    click("员工刷新按钮");
    EXPECT_EQ(choice->count(), 3);
    EXPECT_EQ(choice->currentText(), chosen);

    // A new member changes the staff, so the choice is rebuilt and its index returns to 0.
    add_member("C", "王五");
    click("员工刷新按钮");
    EXPECT_EQ(choice->count(), 4);
    EXPECT_EQ(choice->currentIndex(), 0);
    // Neither refresh shows a message.
    EXPECT_TRUE(prompts_.messages.empty());
}

}  // namespace
