// The order lookup window keeps its mall connection while it is open: a
// server restart between two lookups must not need a new window. Restarts
// the test server: run alone.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QLineEdit>
#include <QTest>

#include "chrome/report_view.h"
#include "core/session.h"
#include "mall/order_lookup_window.h"
#include "support/signed_in_window.h"
#include "support/test_database.h"

namespace {

class OrderLookupConnectionTest : public SignedInTest {
protected:
    void SetUp() override {
        SignedInTest::SetUp();
        mall_ = connect_mall_db();
        ASSERT_NE(mall_, nullptr);
        wxid_ = std::to_string(1900000000 + ::getpid() % 1000000);
        run_sql(db(), "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" + shop_->shopid +
                          "', '" + wxid_ + "')");
        // No verification data: nothing used, no decoding request.
        run_sql(mall_.get(),
                "INSERT INTO ims_ewei_shop_order (uniacid, ordersn, price, status, verifycode, "
                "verifyinfo) VALUES (" +
                    wxid_ + ", 'R" + wxid_ + "', 12.50, 1, 'V1', '')");
    }
    void TearDown() override {
        db_execute(mall_.get(), "DELETE FROM ims_ewei_shop_order WHERE uniacid = " + wxid_);
        SignedInTest::TearDown();
    }

    DbConnectionOwner mall_;
    std::string wxid_;
};

TEST_F(OrderLookupConnectionTest, a_lookup_after_a_server_restart_works_in_the_open_window) {
    OrderLookupWindow window;
    QTRY_COMPARE(session().wxid, wxid_);
    window.findChild<QLineEdit*>("编辑框1")->setText(QString::fromStdString("R" + wxid_));
    window.run_query();
    ASSERT_EQ(window.findChild<ReportView*>("超级列表框1")->rows()->row_count(), 1);
    services_db("restart");
    window.findChild<ReportView*>("超级列表框1")->rows()->clear_rows();
    window.run_query();
    EXPECT_EQ(window.findChild<ReportView*>("超级列表框1")->rows()->row_count(), 1);
    EXPECT_TRUE(prompts_.message_texts().isEmpty())
        << prompts_.message_texts().join("|").toStdString();
}

}  // namespace
