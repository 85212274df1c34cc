/*
 * Checks that each report list opens in time order, ties broken by order number, however its rows
 * arrive, that title clicks still reorder it, and that CSV exports follow the order shown.
 * list_rows lays the table-driven cases into each list's columns. ListOrderTest drives a
 * standalone ReportView and answers its save dialogs from scripted prompts pointing into a temp
 * folder. PageListOrderTest seeds the test database and drives the signed-in main window's pages
 * through their named controls. shown_column and csv_column read one column back from the view and
 * from the written file so both can be compared with the same expected order.
 */
#include <gtest/gtest.h>

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>
#include <fstream>
#include <iterator>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "bills/bill_columns.h"
#include "bills/reconciliation.h"
#include "coupons/coupon_columns.h"
#include "coupons/verified_coupon.h"
#include "export/list_export_view.h"
#include "lists/list_order.h"
#include "lists/report_view.h"
#include "mall/order_columns.h"
#include "shell/main_window.h"
#include "support/scripted_prompts.h"
#include "support/signed_in_window.h"
#include "support/temp_folder.h"
#include "support/test_database.h"

namespace {

using Cells = std::vector<std::string>;

// One column of a list as shown.
Cells shown_column(const ReportView& view, int column) {
    // Reads the model rows, which are in displayed order once sorted, so the result runs top to
    // bottom as the user sees it.
    Cells cells;
    for (int row = 0; row < view.rows()->row_count(); ++row) {
        cells.push_back(view.rows()->cell(row, column));
    }
    return cells;
}

// One column of a .csv export below its title.
Cells csv_column(const std::string& path, int column) {
    // Reads the whole file as bytes and drops a leading UTF-8 byte order mark, so the first title
    // field is not polluted by it.
    std::ifstream file(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.erase(0, 3);
    }
    Cells cells;
    std::istringstream lines(bytes);
    bool title = true;
    for (std::string line; std::getline(lines, line);) {
        // Lines ending in a carriage return lose it, so the last field compares cleanly.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        std::vector<std::string> fields;
        std::istringstream split(line);
        // Fields are split at each comma, with no quote handling.
        for (std::string field; std::getline(split, field, ',');) {
            fields.push_back(field);
        }
        if (!title) {
            // A row too short for the column yields "?", so the mismatch shows up in the
            // comparison instead of indexing out of range.
            cells.push_back(static_cast<size_t>(column) < fields.size() ? fields[column] : "?");
        }
        // Only the first line is treated as the title row and skipped.
        title = false;
    }
    return cells;
}

// Clicks the middle of the title section in viewport coordinates, so the sort goes through the
// header's own click handling as a user's click would.
void click_title(ReportView& view, int column) {
    QHeaderView* header = view.horizontalHeader();
    QTest::mouseClick(
        header->viewport(), Qt::LeftButton, {},
        QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
               header->height() / 2));
}

// A row of the list with the time and the order number in their columns and
// a number of its own in the amount column.
struct TimedRow {
    std::string time;
    std::string number;
    std::string amount;
};

// One list under test. columns gives its layout and the three column indices say where each
// TimedRow field lands. shown is the expected top-to-bottom sequence in number_column.
struct ListCase {
    const char* list;
    std::span<const ListColumn> columns;
    int time_column;    // -1: the list has none and keeps its rows' order
    int number_column;  // where the order number stands
    int amount_column;
    std::vector<TimedRow> rows;  // as the server sends them
    Cells shown;                 // order numbers as the list shows them
};

// Rows by order number, their times jumping about across days, months and
// years, some of one second.
const ListCase kListCases[] = {
    {"超级列表框1 successful payments",
     kPaymentListColumns,
     PaymentColumn::paid_at,
     PaymentColumn::order_number,
     PaymentColumn::amount,
     {{"2026-3-10 07:00:00", "P01", "1"},
      {"2026-12-05 20:00:00", "P02", "2"},
      {"2026-3-09 08:00:00", "P04", "3"},
      {"2026-10-08 09:40:00", "P05", "4"},
      {"2026-3-09 08:00:00", "P03", "5"},
      {"2025-12-31 23:59:59", "P06", "6"},
      {"2026-3-09 08:00:01", "P07", "7"}},
     {"P06", "P03", "P04", "P07", "P01", "P05", "P02"}},
    {"超级列表框4 failed payments",
     kPaymentListColumns,
     PaymentColumn::paid_at,
     PaymentColumn::order_number,
     PaymentColumn::amount,
     {{"2026-3-07 10:00:00", "2026030700000000009", "1"},
      {"2026-3-07 10:00:00", "2026030700000000008", "2"},
      {"2026-3-07 09:59:59", "2026030700000000010", "3"}},
     {"2026030700000000010", "2026030700000000008", "2026030700000000009"}},
    {"超级列表框5 refunds, their stored times",
     kRefundListColumns,
     RefundColumn::paid_at,
     RefundColumn::order_number,
     RefundColumn::amount,
     {{"2026-03-07 10:00:00", "R3", "1"},
      {"2026-02-28 23:00:00", "R1", "2"},
      {"2026-03-07 10:00:00", "R2", "3"},
      {"2026-03-01 00:00:00", "R4", "4"}},
     {"R1", "R4", "R2", "R3"}},
    {"超级列表框2 coupon records",
     kCouponRecordColumns,
     CouponRecordColumn::verified_at,
     CouponRecordColumn::code_text,
     CouponRecordColumn::money,
     {{"2025-12-10 08:00:00", "C20", "1"},
      {"2025-12-9 23:00:00", "C30", "2"},
      {"2025-12-9 23:00:00", "C10", "3"},
      {"2025-11-30 12:00:00", "C40", "4"}},
     {"C40", "C10", "C30", "C20"}},
    {"订单列表 without a time column",
     kOrderListColumns,
     -1,
     OrderColumn::ordersn,
     OrderColumn::price,
     {{"", "O2", "1"}, {"", "O1", "2"}, {"", "O3", "3"}},
     {"O2", "O1", "O3"}},
};

// Lays each TimedRow into a row as wide as the list, leaving every other cell empty. The time cell
// stays empty when the list has no time column.
std::vector<std::vector<std::string>> list_rows(const ListCase& c) {
    std::vector<std::vector<std::string>> rows;
    for (const TimedRow& r : c.rows) {
        std::vector<std::string> row(c.columns.size());
        if (c.time_column >= 0) {
            row[static_cast<size_t>(c.time_column)] = r.time;
        }
        row[static_cast<size_t>(c.number_column)] = r.number;
        row[static_cast<size_t>(c.amount_column)] = r.amount;
        rows.push_back(row);
    }
    return rows;
}

// prompts_ answers each export's save dialog from queued paths and filters, one pair per export,
// and folder_ holds the files written.
class ListOrderTest : public testing::Test {
protected:
    ScriptedPrompts prompts_;
    TempFolder folder_;
};

// Filled each way a page fills its list: rows appended after the list is
// emptied, or handed over as one store, with their order worked out on the
// worker (or one that no longer fits them) or without it.
TEST_F(ListOrderTest, every_list_with_a_time_column_shows_its_rows_by_time_then_order_number) {
    // The four fill paths must all end in the same order. In the payment case, P03 and P04 share a
    // time and tie by order number, and P07 follows one second later.
    enum class Fill { appended, handed_over, handed_over_in_order, handed_over_with_stale_order };
    const std::pair<Fill, const char*> fills[] = {
        {Fill::appended, "appended"},
        {Fill::handed_over, "handed over"},
        {Fill::handed_over_in_order, "handed over in order"},
        {Fill::handed_over_with_stale_order, "handed over with a stale order"},
    };
    for (const ListCase& c : kListCases) {
        for (const auto& [fill, how] : fills) {
            SCOPED_TRACE(std::string(c.list) + ", " + how);
            ReportView view(c.columns);
            view.resize(911, 266);
            view.show();
            // A row of "old" cells is shown first, so each fill must replace the earlier contents
            // rather than add to them.
            view.rows()->append_rows({std::vector<std::string>(c.columns.size(), "old")});
            auto store = std::make_shared<TextRows>(static_cast<int>(c.columns.size()));
            for (const auto& row : list_rows(c)) {
                store->add_row(row);
            }
            switch (fill) {
                case Fill::appended:
                    view.rows()->clear_rows();
                    view.rows()->append_rows(list_rows(c));
                    break;
                case Fill::handed_over:
                    view.rows()->set_rows(store);
                    break;
                case Fill::handed_over_in_order:
                    // default_row_order works the order out apart from the view, as a worker
                    // would, and handing it over must give what the view works out itself.
                    view.rows()->set_rows(store, default_row_order(*store, c.columns));
                    break;
                case Fill::handed_over_with_stale_order:
                    // An order of two indices fits none of these lists, which hold three to seven
                    // rows. The rows are still expected by time.
                    view.rows()->set_rows(store, std::vector<uint32_t>{1, 0});
                    break;
            }
            EXPECT_EQ(shown_column(view, c.number_column), c.shown);
            // For the order list, time_column is -1, so the header shows no sort indicator and the
            // rows keep their given order O2, O1, O3.
            EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(), c.time_column);
            EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), Qt::AscendingOrder);
        }
    }
}

// A click on a title still orders the rows by its column, a second one the
// other way, and clicks on the time column bring time order back (its ties
// by order number, backwards too when descending). Exports follow the order
// shown at the time.
TEST_F(ListOrderTest, a_title_click_reorders_and_the_export_follows_the_order_shown) {
    const ListCase& c = kListCases[0];
    ReportView view(c.columns);
    view.resize(911, 266);
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // Rows are appended with no click, so the first step checks the order the view chooses by
    // itself.
    view.rows()->append_rows(list_rows(c));

    // Full reverse of the time order, ties included: P04 and P03 share a time and come out P04
    // before P03.
    const Cells by_time_backwards = {"P02", "P05", "P01", "P07", "P04", "P03", "P06"};
    struct Step {
        const char* what;
        int click;  // -1: none
        Qt::SortOrder order;
        Cells shown;
    };
    // Amounts 1 to 7 were given in server order, so amount ascending shows the rows exactly as the
    // server sent them, and amount descending shows the reverse.
    const Step steps[] = {
        {"by time", -1, Qt::AscendingOrder, c.shown},
        {"amount ascending",
         c.amount_column,
         Qt::AscendingOrder,
         {"P01", "P02", "P04", "P05", "P03", "P06", "P07"}},
        {"amount descending",
         c.amount_column,
         Qt::DescendingOrder,
         {"P07", "P06", "P03", "P05", "P04", "P02", "P01"}},
        {"time descending", c.time_column, Qt::DescendingOrder, by_time_backwards},
        {"time ascending", c.time_column, Qt::AscendingOrder, c.shown},
    };
    int exported = 0;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        if (step.click >= 0) {
            click_title(view, step.click);
            // A title new to the sort takes the direction Qt gives it; a
            // second click turns it.
            if (view.horizontalHeader()->sortIndicatorOrder() != step.order) {
                click_title(view, step.click);
            }
        }
        // With no click, the indicator must stand on the time column from the default order.
        EXPECT_EQ(view.horizontalHeader()->sortIndicatorSection(),
                  step.click >= 0 ? step.click : c.time_column);
        EXPECT_EQ(view.horizontalHeader()->sortIndicatorOrder(), step.order);
        EXPECT_EQ(shown_column(view, c.number_column), step.shown);
        // Each step exports under a new name. The queued path and CSV filter are consumed by that
        // step's export_list call.
        const std::string name = "list" + std::to_string(++exported);
        prompts_.save_paths.push_back(QString::fromStdString(folder_.file(name)));
        prompts_.save_filters.push_back(QString::fromUtf8(kCsvFilter));
        ASSERT_EQ(export_list(&view, *view.rows()), ExportOutcome::Written);
        // The file is read back with the .csv extension that the export adds for the CSV filter.
        EXPECT_EQ(csv_column(folder_.file(name + ".csv"), c.number_column), step.shown);
    }
}

// The pages' own lists, filled from the server: rows stored in order-number
// order with times out of order come out by time.
class PageListOrderTest : public SignedInTest {
protected:
    // Seeds the seven payments of the first list case as pay log rows, plus one coupon per payment
    // with the same time and with the order as its code. It also seeds four refunds whose pay
    // times are stored as text. The main window is built last, so its pages query this data.
    void SetUp() override {
        SignedInTest::SetUp();
        // The shop id is wrapped in quotes for splicing into the SQL literals below.
        const std::string shop = "'" + shop_->shopid + "'";
        // 2026-03-09 08:00:00 at UTC+8, then later and earlier moments.
        constexpr long kDay = 1773014400;
        const struct {
            const char* order;
            long time;
        } payments[] = {
            {"P01", kDay + 86400 - 3600},  // 2026-3-10 07:00:00
            {"P02", 1796472000},           // 2026-12-05 20:00:00
            {"P04", kDay},                 // 2026-3-09 08:00:00
            {"P05", 1791423600},           // 2026-10-08 09:40:00
            {"P03", kDay},                 // 2026-3-09 08:00:00
            {"P06", 1767196799},           // 2025-12-31 23:59:59
            {"P07", kDay + 1},             // 2026-3-09 08:00:01
        };
        for (const auto& p : payments) {
            run_sql(db(),
                    "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                    "status, Name) VALUES (" +
                        shop + ", '" + p.order + "', '支付宝', 1.00, " + std::to_string(p.time) +
                        ", '已支付', '张三')");
            // Each coupon carries its payment's time and order, so the coupon list is expected in
            // the same order as the bills.
            add_coupon(db(), shop_->shopid, {.time = p.time, .code = p.order});
        }
        const struct {
            const char* order;
            const char* paid;
        } refunds[] = {
            {"R3", "2026-03-07 10:00:00"},
            {"R1", "2026-02-28 23:00:00"},
            {"R2", "2026-03-07 10:00:00"},
            {"R4", "2026-03-01 00:00:00"},
        };
        // The refunds share one refund time and differ only in pay_time, which is the refund
        // list's time column. R3 and R2 share a pay time and tie by order number.
        for (const auto& r : refunds) {
            run_sql(db(),
                    "INSERT INTO lanbo_refund_log (shopid, out_trade_no, pay_money, pay_time, "
                    "refund_time, refund_money) VALUES (" +
                        shop + ", '" + r.order + "', 1.00, '" + r.paid +
                        "', '2026-03-07 12:00:00', 1.00)");
        }
        // Builds the main window only after the data is in place.
        main_window();
    }
    // Finds a page's list by object name and reads one column as shown.
    Cells listed(const char* list, int column) {
        return shown_column(*control<ReportView>(list), column);
    }
};

TEST_F(PageListOrderTest, bills_and_coupon_records_come_in_time_order_and_export_so) {
    // The same order as the first list case, since the seeded times match it.
    const Cells by_time = {"P06", "P03", "P04", "P07", "P01", "P05", "P02"};
    control<QLineEdit>("开始时间框")->setText("2025-01-01 00:00:00");
    control<QLineEdit>("结束时间框")->setText("2026-12-31 23:59:59");
    control<QRadioButton>("单选框3")->setChecked(true);
    // Runs the query over a range that covers every seeded payment.
    QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton);
    EXPECT_EQ(listed("超级列表框1", PaymentColumn::order_number), by_time);
    // Queues the save answer for the export triggered by the next click.
    prompts_.save_paths.push_back(QString::fromStdString(run_dir_.file("bills")));
    prompts_.save_filters.push_back(QString::fromUtf8(kCsvFilter));
    QTest::mouseClick(control<QPushButton>("按钮1"), Qt::LeftButton);
    EXPECT_EQ(csv_column(run_dir_.file("bills.csv"), PaymentColumn::order_number), by_time);

    // After the start time moves later, all four refunds are still listed, although R1's and R4's
    // pay times come before the new start.
    control<QTabWidget>("选择夹2")->setCurrentIndex(2);
    control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
    QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton);
    EXPECT_EQ(listed("超级列表框5", RefundColumn::order_number), (Cells{"R1", "R4", "R2", "R3"}));

    // Moves to the coupon page, whose list is expected in the same time order as the bills.
    main_window()->show_page(2);
    control<QLineEdit>("卡券开始框")->setText("2025-01-01 00:00:00");
    control<QLineEdit>("卡券结束框")->setText("2026-12-31 23:59:59");
    QTest::mouseClick(control<QPushButton>("卡券查询"), Qt::LeftButton);
    EXPECT_EQ(listed("超级列表框2", CouponRecordColumn::code_text), by_time);
    // No message may have been raised on the way, and any that were are printed on failure.
    EXPECT_TRUE(prompts_.messages.empty()) << prompts_.message_texts().join("\n").toStdString();
}

}  // namespace
