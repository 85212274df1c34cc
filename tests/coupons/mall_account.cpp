/*
 * A MallAccount makes a test-only account in the mall database, links it to a shop in
 * qtx_shop_tools, inserts mall rows on request and removes them when destroyed. Account rows carry
 * the account's uniacid (the wxid) and are deleted by it; order lines are reached through their
 * orders; goods rows are deleted by the ids recorded when they were made. Mall rows go through the
 * object's own mall connection, so LAST_INSERT_ID reads the insert just made. payments_db is
 * borrowed and must outlive the object.
 */
#include "mall_account.h"

#include <unistd.h>

#include <atomic>

#include "support/test_database.h"

namespace {

std::string unique_uniacid() {
    static std::atomic<int> counter{0};
    // Example: pid 12345 and the first call give 100000 + 12345 * 100 + 1 = 1334501. Processes
    // whose pids differ modulo 20000 get disjoint values while each takes fewer than 100.
    return std::to_string(100000 + (::getpid() % 20000) * 100 + ++counter);
}

}  // namespace

// wxid is declared before the other members, so it is set before the body uses it.
MallAccount::MallAccount(DbConnection* payments_db, const std::string& shopid)
    : wxid(unique_uniacid()), payments_db_(payments_db), mall_(connect_mall_db()), shopid_(shopid) {
    run_sql(payments_db_, "INSERT INTO qtx_shop_tools (shopid, wxid) VALUES ('" +
                              db_quote(payments_db_, shopid_) + "', '" + wxid + "')");
}

MallAccount::~MallAccount() {
    // Order lines have no uniacid and are found only through their orders, so they must go before
    // the orders, or the join would match nothing.
    db_execute(mall(),
               "DELETE g FROM ims_ewei_shop_order_goods g JOIN ims_ewei_shop_order o ON g.orderid "
               "= o.id WHERE o.uniacid = " +
                   wxid);
    for (const char* table :
         {"ims_ewei_shop_order", "ims_ewei_shop_order_refund", "ims_ewei_shop_creditshop_log",
          "ims_ewei_shop_groups_order", "ims_ewei_shop_groups_order_refund"}) {
        db_execute(mall(), std::string("DELETE FROM ") + table + " WHERE uniacid = " + wxid);
    }
    // The id lists start with "0", so the IN list stays well-formed when no goods were made.
    db_execute(mall(), "DELETE FROM ims_ewei_shop_goods WHERE id IN (" + goods_ids_ + ")");
    db_execute(mall(), "DELETE FROM ims_ewei_shop_creditshop_goods WHERE id IN (" +
                           creditshop_goods_ids_ + ")");
    // Removes every qtx_shop_tools row of the shop, not only the one with this wxid.
    db_execute(payments_db_, "DELETE FROM qtx_shop_tools WHERE shopid = '" +
                                 db_quote(payments_db_, shopid_) + "'");
}

int MallAccount::last_id() {
    // LAST_INSERT_ID is per connection, so it must run on mall() right after the insert; std::stoi
    // throws if the reply is empty.
    return std::stoi(query_text(mall(), "SELECT LAST_INSERT_ID()"));
}

// price is pasted bare into the SQL and must be a numeric literal.
int MallAccount::add_order(const std::string& price, long paytime, int status) {
    run_sql(mall(), "INSERT INTO ims_ewei_shop_order (uniacid, price, paytime, status) VALUES (" +
                        wxid + ", " + price + ", " + std::to_string(paytime) + ", " +
                        std::to_string(status) + ")");
    return last_id();
}

void MallAccount::add_order_line(int orderid, int goodsid, const std::string& price, int total) {
    run_sql(mall(),
            "INSERT INTO ims_ewei_shop_order_goods (orderid, goodsid, price, total) VALUES (" +
                std::to_string(orderid) + ", " + std::to_string(goodsid) + ", " + price + ", " +
                std::to_string(total) + ")");
}

int MallAccount::add_goods(const std::string& title) {
    run_sql(mall(),
            "INSERT INTO ims_ewei_shop_goods (title) VALUES ('" + db_quote(mall(), title) + "')");
    const int id = last_id();
    // Recorded for the destructor, as goods rows carry no uniacid.
    goods_ids_ += "," + std::to_string(id);
    return id;
}

int MallAccount::add_creditshop_goods(const std::string& money) {
    run_sql(mall(), "INSERT INTO ims_ewei_shop_creditshop_goods (money) VALUES (" + money + ")");
    const int id = last_id();
    creditshop_goods_ids_ += "," + std::to_string(id);
    return id;
}

void MallAccount::add_creditshop_purchase(int goodsid, long createtime, int paytype,
                                          int paystatus) {
    run_sql(mall(),
            "INSERT INTO ims_ewei_shop_creditshop_log (uniacid, goodsid, paytype, paystatus, "
            "createtime) VALUES (" +
                wxid + ", " + std::to_string(goodsid) + ", " + std::to_string(paytype) + ", " +
                std::to_string(paystatus) + ", " + std::to_string(createtime) + ")");
}

void MallAccount::add_group_order(const std::string& price, long createtime, int status,
                                  int refundid) {
    run_sql(mall(),
            "INSERT INTO ims_ewei_shop_groups_order (uniacid, price, status, refundid, "
            "createtime) VALUES (" +
                wxid + ", " + price + ", " + std::to_string(status) + ", " +
                std::to_string(refundid) + ", " + std::to_string(createtime) + ")");
}

void MallAccount::add_order_refund(int orderid, const std::string& orderprice, int status,
                                   long createtime, long refundtime) {
    run_sql(mall(),
            "INSERT INTO ims_ewei_shop_order_refund (uniacid, orderid, orderprice, status, "
            "createtime, refundtime) VALUES (" +
                wxid + ", " + std::to_string(orderid) + ", " + orderprice + ", " +
                std::to_string(status) + ", " + std::to_string(createtime) + ", " +
                std::to_string(refundtime) + ")");
}

void MallAccount::add_group_refund(const std::string& applyprice, int refundstatus,
                                   long refundtime) {
    run_sql(mall(),
            "INSERT INTO ims_ewei_shop_groups_order_refund (uniacid, applyprice, refundstatus, "
            "refundtime) VALUES (" +
                wxid + ", " + applyprice + ", " + std::to_string(refundstatus) + ", " +
                std::to_string(refundtime) + ")");
}
