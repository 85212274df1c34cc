// Run under several machine zones (see CMakeLists.txt): whatever the zone,
// the times the windows show and the ranges they query are the service's
// (UTC+8).

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "bills/bill_columns.h"
#include "bills/reconciliation.h"
#include "core/session.h"
#include "coupons/coupon_columns.h"
#include "coupons/verified_coupon.h"
#include "lists/report_view.h"
#include "shell/main_window.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"
#include "timeentry/date_time.h"
#include "timeentry/wall_clock.h"

namespace {

// 2026-03-06 16:30:00 UTC: 00:30 on 7 March at the service, while a machine
// on UTC or in New York is still on 6 March.
constexpr std::time_t kNow = 1772814600;
// Ten minutes after and before the service's midnight of 7 March.
constexpr long kJustAfterMidnight = 1772813400;
constexpr long kJustBeforeMidnight = 1772812200;

class ServiceClockTest : public SignedInTest {
protected:
    void SetUp() override {
        set_wall_clock([] { return kNow; });
        SignedInTest::SetUp();
        for (const auto& [order, time] : {std::pair{"TODAY", kJustAfterMidnight},
                                          std::pair{"YESTERDAY", kJustBeforeMidnight}}) {
            run_sql(db(),
                    "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, "
                    "status, Name) VALUES ('" +
                        shop_->shopid + "', '" + order + "', '支付宝', 1.00, " +
                        std::to_string(time) + ", '已支付', '张三')");
            add_coupon(db(), shop_->shopid, {.time = time, .code = order});
        }
        main_window();
    }
    void TearDown() override {
        SignedInTest::TearDown();
        set_wall_clock({});
    }
    QString box(const char* name) { return control<QLineEdit>(name)->text(); }
    // The preset of the pair's right-click menu.
    void choose_preset(const char* box_name, const QString& caption) {
        QWidget* box = control<QLineEdit>(box_name);
        QContextMenuEvent right_click(QContextMenuEvent::Mouse, QPoint(5, 5),
                                      box->mapToGlobal(QPoint(5, 5)));
        QApplication::sendEvent(box, &right_click);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        for (QAction* action : menu->actions()) {
            if (action->text() == caption) {
                action->trigger();
            }
        }
        menu->close();
    }
    std::string cell(const char* list, int row, int column) {
        return control<ReportView>(list)->rows()->cell(row, column);
    }
    int rows(const char* list) { return control<ReportView>(list)->rows()->row_count(); }
};

TEST_F(ServiceClockTest, boxes_presets_today_and_listed_times_are_on_the_service_clock) {
    SCOPED_TRACE(std::getenv("TZ") ? std::getenv("TZ") : "no TZ");
    // The boxes' "now".
    EXPECT_EQ(box("开始时间框"), "2026-03-07 00:30:00");
    EXPECT_EQ(box("结束时间框"), "2026-03-07 00:30:00");

    // The presets.
    struct PresetCase {
        const char* caption;
        const char* start;
        const char* end;
    };
    const PresetCase presets[] = {
        {"今天", "2026-03-07 00:00:00", "2026-03-07 23:59:59"},
        {"昨天", "2026-03-06 00:00:00", "2026-03-06 23:59:59"},
        {"本周", "2026-03-02 00:00:00", "2026-03-08 23:59:59"},
        {"本月", "2026-03-01 00:00:00", "2026-03-31 23:59:59"},
        {"上月", "2026-02-01 00:00:00", "2026-02-28 23:59:59"},
    };
    for (const PresetCase& p : presets) {
        choose_preset("开始时间框", QString::fromUtf8(p.caption));
        EXPECT_EQ(box("开始时间框"), p.start) << p.caption;
        EXPECT_EQ(box("结束时间框"), p.end) << p.caption;
    }

    // Today's payments as the bill list shows them: the box texts' seconds
    // and the listed times both at UTC+8.
    choose_preset("开始时间框", QStringLiteral("今天"));
    control<QRadioButton>("单选框3")->setChecked(true);
    {
        StatementLog log;
        QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton);
        const bool bounded =
            std::any_of(log.sent.begin(), log.sent.end(), [](const std::string& s) {
                return s.starts_with(
                    "SELECT * FROM qtx_shop_paylog WHERE Time between 1772812800 and "
                    "1772899199 ");
            });
        EXPECT_TRUE(bounded);
    }
    ASSERT_EQ(rows("超级列表框1"), 1);
    EXPECT_EQ(cell("超级列表框1", 0, PaymentColumn::order_number), "TODAY");
    EXPECT_EQ(cell("超级列表框1", 0, PaymentColumn::paid_at), "2026-3-07 00:10:00");

    // The 验券记录 tile's today: its start, its boxes, the times it lists.
    {
        StatementLog log;
        main_window()->show_page(2);
        ASSERT_FALSE(log.sent.empty());
        EXPECT_EQ(log.sent.back(),
                  "SELECT * FROM qtx_shop_code WHERE time > 1772812800 and "
                  "shopid='" +
                      shop_->shopid + "'");
    }
    EXPECT_EQ(box("卡券开始框"), "2026-03-07 00:30:00");
    EXPECT_EQ(box("卡券结束框"), "2026-03-07 00:30:00");
    ASSERT_EQ(rows("超级列表框2"), 1);
    EXPECT_EQ(cell("超级列表框2", 0, CouponRecordColumn::code_text), "TODAY");
    EXPECT_EQ(cell("超级列表框2", 0, CouponRecordColumn::verified_at), "2026-3-07 00:10:00");

    // The 卡券统计 tile's boxes.
    main_window()->show_page(3);
    EXPECT_EQ(box("开始时间框2"), "2026-03-07 00:30:00");
    EXPECT_EQ(box("结束时间框2"), "2026-03-07 00:30:00");
}

// The chart of a day has a bar an hour of the service's day: the payment ten
// minutes after its midnight falls into hour 0 of 7 March, the one before
// it into hour 23 of the 6th.
TEST_F(ServiceClockTest, the_chart_counts_the_hours_of_the_service_day) {
    ReconciliationQuery query;
    query.start_seconds = "1772726400";  // 2026-03-06 00:00:00 at UTC+8
    query.end_seconds = "1772899199";    // 2026-03-07 23:59:59
    ReconciliationSummary two_days = run_reconciliation(session(), query);
    ASSERT_FALSE(two_days.failed);
    EXPECT_EQ(two_days.bucket_seconds, 86400);
    query.start_seconds = "1772812800";
    ReconciliationSummary one_day = run_reconciliation(session(), query);
    ASSERT_FALSE(one_day.failed);
    EXPECT_EQ(one_day.bucket_seconds, 3600);
    EXPECT_EQ(date_time_from_1970(one_day.first_bucket * 3600), (DateTime{2026, 3, 7, 0, 0, 0}));
    EXPECT_EQ(date_time_from_1970(one_day.last_bucket * 3600), (DateTime{2026, 3, 7, 23, 0, 0}));
    ASSERT_EQ(one_day.buckets.size(), 1u);
    EXPECT_EQ(date_time_from_1970(one_day.buckets[0].bucket * 3600),
              (DateTime{2026, 3, 7, 0, 0, 0}));
    ASSERT_EQ(two_days.buckets.size(), 2u);
    EXPECT_EQ(date_time_from_1970(two_days.buckets[0].bucket * 86400),
              (DateTime{2026, 3, 6, 0, 0, 0}));
    EXPECT_EQ(date_time_from_1970(two_days.buckets[1].bucket * 86400),
              (DateTime{2026, 3, 7, 0, 0, 0}));
}

}  // namespace
