// The coupon statistics over a day at the counter: the server restarts
// between two queries. Restarts the test server: run alone.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "chrome/report_view.h"
#include "shell/main_window.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

// 2025-12-09 10:00:00 at UTC+8.
constexpr long kMorning = 1765245600;

class CouponStatsConnectionTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        // One wechat coupon of 88.50 at 10:00 on the queried day.
        run_sql(db(),
                "INSERT INTO qtx_shop_code (shopid, item_name, code_class, code_text, money, "
                "time, name, workid, shopname) VALUES ('" +
                    shop_->shopid + "', '双人餐', '微团券', 'C1', 88.50, " +
                    std::to_string(kMorning) + ", '张三', 'W1', '测试门店')");
        // Page 3 is the coupon statistics page; its boxes are set to cover the whole day.
        main_window()->show_page(3);
        control<QLineEdit>("开始时间框2")->setText("2025-12-09 00:00:00");
        control<QLineEdit>("结束时间框2")->setText("2025-12-09 23:59:59");
    }
    void query() { QTest::mouseClick(control<QPushButton>("券码查询"), Qt::LeftButton); }
    QString text(const char* label) { return control<QLabel>(label)->text(); }
};

TEST_F(CouponStatsConnectionTest, a_query_after_a_server_restart_works_without_a_client_restart) {
    query();
    // ASSERT, so the test stops unless the first query worked before the restart.
    ASSERT_EQ(text("微信商城标签1"), "1");
    ASSERT_EQ(text("微信商城标签"), "88.5");
    services_db("restart");
    // Cleared so that a second query that changed nothing cannot pass on the old "1".
    control<QLabel>("微信商城标签1")->setText(QString());
    query();
    EXPECT_EQ(text("微信商城标签1"), "1");
    EXPECT_EQ(text("微信商城标签"), "88.5");
    // The statistics list still holds the shop's one row.
    EXPECT_EQ(control<ReportView>("超级列表框3")->rows()->row_count(), 1);
    // The query after the restart must succeed without any prompt.
    EXPECT_TRUE(prompts_.message_texts().isEmpty())
        << prompts_.message_texts().join("|").toStdString();
}

}  // namespace
