/*
 * Drives the coupon records page of a signed-in main window through its widgets, found by object
 * name. Each test checks the SQL text captured by StatementLog and the rows the report view then
 * holds. SetUp inserts a staff member with a fresh workid for the shop and only then builds the
 * main window. Failure cases swap the session's payments connection for one query and put it back
 * before any assertion.
 */
#include "coupons/coupon_records_page.h"

#include <gtest/gtest.h>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "core/session.h"
#include "coupons/coupon_records.h"
#include "lists/report_view.h"
#include "shell/main_window.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"
#include "timeentry/time_box_view.h"
#include "timeentry/wall_clock.h"
#include "verified_coupon.h"

namespace {

class CouponRecordsPageTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        workid_ = unique_id("W");
        // workid_ is built by unique_id and joined into the SQL as text.
        run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" + workid_ +
                          "', '张三', '" + shop_->shopid + "')");
        main_window();
    }
    TextTableModel* records() { return control<ReportView>("超级列表框2")->rows(); }
    // Column 2 of a record row is the coupon code. The codes are sorted because the record
    // statement has no ORDER BY.
    std::vector<std::string> codes() {
        std::vector<std::string> listed;
        for (int r = 0; r < records()->row_count(); ++r) {
            listed.push_back(records()->cell(r, 2));
        }
        std::sort(listed.begin(), listed.end());
        return listed;
    }
    void range(const char* start, const char* end) {
        control<QLineEdit>("卡券开始框")->setText(start);
        control<QLineEdit>("卡券结束框")->setText(end);
    }
    void query() { QTest::mouseClick(control<QPushButton>("卡券查询"), Qt::LeftButton); }
    void choose_staff(const QString& text) {
        auto* staff = control<QComboBox>("组合框1");
        // Made editable so any text can be set, including a bare name like "李四" that has no workid
        // after it.
        staff->setEditable(true);
        staff->setEditText(text);
    }

    std::string workid_;
};

TEST_F(CouponRecordsPageTest, a_range_lists_its_records_in_the_eight_columns) {
    // Three coupons sit at the range start, the range end and one second past it, so only C1 and
    // C2 lie in the inclusive range.
    add_coupon(db(), shop_->shopid,
               {.time = 1765209600, .code = "C1", .name = "张三", .workid = workid_});
    add_coupon(db(), shop_->shopid,
               {.time = 1765295999, .code = "C2", .name = "李四", .workid = workid_});
    add_coupon(db(), shop_->shopid,
               {.time = 1765296000, .code = "C3", .name = "张三", .workid = workid_});
    range("2025-12-09 00:00:00", "2025-12-09 23:59:59");
    StatementLog log;
    query();
    // The box texts become the epoch seconds 1765209600 and 1765295999, and with no staff chosen
    // only the shop narrows the query.
    EXPECT_EQ(log.sent.back(),
              "SELECT * FROM qtx_shop_code WHERE time between 1765209600 and 1765295999 and "
              "shopid='" +
                  shop_->shopid + "'");
    EXPECT_EQ(codes(), (std::vector<std::string>{"C1", "C2"}));
    // Row cells are item, class, code, amount, time text, staff name, shop name and workid. The
    // fields not given in add_coupon take its defaults.
    const std::vector<std::string> first = records()->row_cells(0);
    EXPECT_EQ(first[0], "双人餐");
    EXPECT_EQ(first[1], "微团券");
    EXPECT_EQ(first[3], "12.50");
    EXPECT_EQ(first[4], "2025-12-09 00:00:00");
    EXPECT_EQ(first[5], "张三");
    EXPECT_EQ(first[6], "测试门店");
    EXPECT_EQ(first[7], workid_);
    // With no staff chosen, the label names all staff.
    EXPECT_EQ(control<QLabel>("透明标签1")->text(), "当前选中人：全部员工");

    // A second query replaces the rows.
    query();
    // Still two codes, so the second query replaced the list instead of appending to it.
    EXPECT_EQ(codes(), (std::vector<std::string>{"C1", "C2"}));
    EXPECT_TRUE(prompts_.messages.empty());
}

TEST_F(CouponRecordsPageTest, the_staff_choice_narrows_by_the_name_before_the_blank) {
    add_coupon(db(), shop_->shopid,
               {.time = 1765209600, .code = "C1", .name = "张三", .workid = workid_});
    add_coupon(db(), shop_->shopid,
               {.time = 1765209700, .code = "C2", .name = "李四", .workid = workid_});
    range("2025-12-09 00:00:00", "2025-12-09 23:59:59");
    struct Case {
        QString staff;
        std::vector<std::string> codes;
    };
    const Case cases[] = {
        {QString::fromStdString("张三 " + workid_), {"C1"}},
        {QStringLiteral("李四"), {"C2"}},
    };
    for (const Case& c : cases) {
        choose_staff(c.staff);
        StatementLog log;
        query();
        // section(' ', 0, 0) keeps the text before the first blank: "张三 W…" gives "张三", and "李四",
        // having no blank, stays whole.
        const std::string name = c.staff.section(' ', 0, 0).toStdString();
        EXPECT_EQ(log.sent.back(),
                  "SELECT * FROM qtx_shop_code WHERE time between 1765209600 and 1765295999 and "
                  "shopid='" +
                      shop_->shopid + "' and name='" + name + "'");
        EXPECT_EQ(codes(), c.codes);
        // The label echoes the whole combo text, workid included, while the query uses the name
        // alone.
        EXPECT_EQ(control<QLabel>("透明标签1")->text(), QStringLiteral("当前选中人：") + c.staff);
    }
}

TEST_F(CouponRecordsPageTest, the_tile_lists_today_strictly_after_midnight_then_sets_the_boxes) {
    // The clock stands at 2025-12-09 08:00:00 UTC, 16:00:00 at the service,
    // whatever the hour the test runs at; that day starts at 1765209600 in
    // seconds text.
    struct FixedClock {
        FixedClock() {
            // 1765267200 is 1765209600 + 57600, sixteen hours after the start of the service's
            // day.
            set_wall_clock([] { return std::time_t{1765267200}; });
        }
        // Restores the real clock when the test ends, also on a failed assertion.
        ~FixedClock() { set_wall_clock({}); }
    } clock;
    add_coupon(db(), shop_->shopid,
               {.time = 1765209600, .code = "AT_MIDNIGHT", .name = "张三", .workid = workid_});
    add_coupon(db(), shop_->shopid,
               {.time = 1765209601, .code = "AFTER", .name = "张三", .workid = workid_});
    StatementLog log;
    // Opening page 2 runs the today query by itself, before any button is clicked.
    main_window()->show_page(2);
    EXPECT_EQ(main_window()->current_page(), 2);
    // The today query uses a strict ">" from the start of the day, so the coupon at exactly
    // 1765209600 is not listed.
    EXPECT_EQ(log.sent.back(), "SELECT * FROM qtx_shop_code WHERE time > 1765209600 and shopid='" +
                                   shop_->shopid + "'");
    EXPECT_EQ(codes(), (std::vector<std::string>{"AFTER"}));
    // Both boxes are set to the clock's current time, 16:00:00 at the service, not to the start of
    // the day.
    EXPECT_EQ(control<QLineEdit>("卡券开始框")->text(), "2025-12-09 16:00:00");
    EXPECT_EQ(control<QLineEdit>("卡券结束框")->text(), "2025-12-09 16:00:00");

    // A range starting at that second lists it.
    range("2025-12-09 00:00:00", "2025-12-09 23:59:59");
    query();
    // The range query is inclusive, so the midnight coupon now appears.
    EXPECT_EQ(codes(), (std::vector<std::string>{"AFTER", "AT_MIDNIGHT"}));
}

TEST_F(CouponRecordsPageTest, unusable_boxes_are_told_before_any_statement) {
    // The start box does not parse as a time.
    range("2025-12-9x", "2025-12-09 23:59:59");
    StatementLog log;
    query();
    // Nothing is sent, and exactly one prompt names the start box.
    EXPECT_TRUE(log.sent.empty());
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_TRUE(prompts_.messages[0].text.startsWith("开始时间"));
}

TEST_F(CouponRecordsPageTest, records_that_cannot_be_read_empty_the_list_and_say_why) {
    add_coupon(db(), shop_->shopid,
               {.time = 1765209600, .code = "C1", .name = "张三", .workid = workid_});
    range("2025-12-09 00:00:00", "2025-12-09 23:59:59");
    // MallDb has no qtx_shop_code: the server refuses the statement.
    DbConnectionOwner other_database = connect_mall_db();
    struct Case {
        std::shared_ptr<DbConnection> payments_db;
        const char* message;
    };
    const Case cases[] = {
        {nullptr, "查询失败：无法连接服务器，列表中没有显示任何记录。请检查网络连接后再查询。"},
        {lend(other_database.get()),
         "查询失败：未能从服务器读取验券记录，列表中没有显示任何记录。请检查网络连接后再查询。"},
    };
    // Kept so every case can put the working connection back.
    const std::shared_ptr<DbConnection> connection = session().payments_db;
    for (const Case& c : cases) {
        // First a working query, so the list holds a row that the failing query has to clear.
        query();
        ASSERT_EQ(records()->row_count(), 1);
        prompts_.messages.clear();
        session().payments_db = c.payments_db;
        query();
        // Restored before the checks, so a failed expectation does not leave the next case without
        // a connection.
        session().payments_db = connection;
        EXPECT_EQ(records()->row_count(), 0) << c.message;
        // A null connection gets the cannot-connect message; a refused statement gets the
        // could-not-read message.
        EXPECT_EQ(prompts_.message_texts(), QStringList{QString::fromUtf8(c.message)});
    }
}

}  // namespace
