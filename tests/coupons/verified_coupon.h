#pragma once

#include <string>

#include "db/database.h"
#include "db/db_access.h"
#include "support/test_database.h"

// A coupon the shop verified (a row of qtx_shop_code); what a test leaves
// out is that of an ordinary one.
struct VerifiedCoupon {
    std::string kind = "微团券";  // code_class
    std::string item = "双人餐";
    std::string money = "12.50";
    long time = 0;
    std::string code = "C1";
    std::string name = "张三";
    std::string workid = "W1";
    std::string shopname = "测试门店";
};

inline void add_coupon(DbConnection* db, const std::string& shopid, const VerifiedCoupon& coupon) {
    run_sql(db,
            "INSERT INTO qtx_shop_code (shopid, item_name, code_class, code_text, money, time, "
            "name, workid, shopname) VALUES ('" +
                shopid + "', '" + db_quote(db, coupon.item) + "', '" + coupon.kind + "', '" +
                coupon.code + "', " + coupon.money + ", " + std::to_string(coupon.time) + ", '" +
                coupon.name + "', '" + coupon.workid + "', '" + coupon.shopname + "')");
}
