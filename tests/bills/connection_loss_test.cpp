// The bill page over a day at the counter: the server restarts, stops, or a
// query is stopped by the user. Restarts the test server: run alone.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <cstdlib>

#include "bills/bill_query.h"
#include "chrome/report_view.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

// 2026-03-07 09:00:00 at UTC+8.
constexpr long kMorning = 1772845200;

class ConnectionLossTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        run_sql(db(),
                "INSERT INTO qtx_shop_paylog (Shopid, Shoppayid, Payclass, Money, Time, status, "
                "Shopname, Workid, Name) VALUES ('" +
                    shop_->shopid + "', 'P1', '支付宝', 12.50, " + std::to_string(kMorning) +
                    ", '已支付', '测试门店', 'W1', '张三')");
        main_window();
        control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
        control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
        control<QRadioButton>("单选框3")->setChecked(true);
    }
    void query() { QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton); }
    int listed() { return control<ReportView>("超级列表框1")->rows()->rowCount(); }
};

TEST_F(ConnectionLossTest, a_query_after_a_server_restart_works_without_a_client_restart) {
    query();
    ASSERT_EQ(listed(), 1);
    services_db("restart");
    query();
    EXPECT_EQ(listed(), 1);
    EXPECT_TRUE(prompts_.message_texts().isEmpty());
}

TEST_F(ConnectionLossTest, a_stopped_server_gives_a_clear_message_within_the_time_outs) {
    query();
    ASSERT_EQ(listed(), 1);
    services_db("stop");
    const auto started = std::chrono::steady_clock::now();
    query();
    const auto waited = std::chrono::steady_clock::now() - started;
    services_db("start");
    EXPECT_LT(waited, std::chrono::seconds(kDbConnectTimeoutSeconds + 2));
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{QString::fromUtf8(kServerUnreachableMessage.data(),
                                            static_cast<int>(kServerUnreachableMessage.size()))});
    query();
    EXPECT_EQ(listed(), 1);
}

TEST_F(ConnectionLossTest, cancel_stops_a_slow_query_within_a_second_and_keeps_the_list) {
    query();
    ASSERT_EQ(listed(), 1);
    const QString total = control<QLabel>("标签2")->text();
    // The listing waits for the table lock held here.
    DbConnectionOwner locker(connect_payments_db());
    run_sql(locker.get(), "LOCK TABLES qtx_shop_paylog WRITE");
    std::chrono::steady_clock::time_point cancelled_at;
    QTimer::singleShot(1500, [&] {
        auto* dialog = qApp->findChild<QProgressDialog*>("BusyWorkDialog");
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!dialog) {
                dialog = top->findChild<QProgressDialog*>("BusyWorkDialog");
            }
            if (!dialog) {
                dialog = qobject_cast<QProgressDialog*>(top);
            }
        }
        ASSERT_NE(dialog, nullptr);
        auto* cancel = dialog->findChild<QPushButton*>();
        ASSERT_NE(cancel, nullptr);
        EXPECT_EQ(cancel->text(), "取消");
        cancelled_at = std::chrono::steady_clock::now();
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    query();
    const auto took = std::chrono::steady_clock::now() - cancelled_at;
    run_sql(locker.get(), "UNLOCK TABLES");
    EXPECT_LT(took, std::chrono::seconds(1));
    EXPECT_EQ(listed(), 1);
    EXPECT_EQ(control<QLabel>("标签2")->text(), total);
    EXPECT_TRUE(prompts_.message_texts().isEmpty());
    query();
    EXPECT_EQ(listed(), 1);
}

}  // namespace
