#pragma once

#include <string>

#include "db/database.h"

// A mall account of the test's own (a uniacid no other test process uses),
// tied to a shop through qtx_shop_tools, and its rows in MallDb, removed
// when the object goes.
class MallAccount {
public:
    MallAccount(DbConnection* payments_db, const std::string& shopid);
    ~MallAccount();
    MallAccount(const MallAccount&) = delete;
    MallAccount& operator=(const MallAccount&) = delete;

    DbConnection* mall() const { return mall_.get(); }

    // Rows of the account; each returns the new row's id where it has one.
    int add_order(const std::string& price, long paytime, int status);
    void add_order_line(int orderid, int goodsid, const std::string& price, int total);
    int add_goods(const std::string& title);
    int add_creditshop_goods(const std::string& money);
    void add_creditshop_purchase(int goodsid, long createtime, int paytype = 1, int paystatus = 1);
    void add_group_order(const std::string& price, long createtime, int status = 1,
                         int refundid = 0);
    void add_order_refund(int orderid, const std::string& orderprice, int status, long createtime,
                          long refundtime);
    void add_group_refund(const std::string& applyprice, int refundstatus, long refundtime);

    std::string wxid;

private:
    int last_id();

    DbConnection* payments_db_;
    DbConnectionOwner mall_;
    std::string shopid_;
    // Goods are shared by every account: the ones made here go with it.
    std::string goods_ids_ = "0";
    std::string creditshop_goods_ids_ = "0";
};
