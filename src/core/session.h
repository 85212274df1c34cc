#pragma once

#include <memory>
#include <optional>
#include <string>

struct DbConnection;

// The signed-in shop: the one process-wide record every window reads.
// Written and read on the window thread only; work handed to another thread
// gets a copy of the values it needs (a copy of the record shares the
// connection, which stays open while any copy holds it).
struct Session {
    // Key "UID" of Conf.ini: empty text = credentials remembered, "1" = not.
    std::string uid_flag;
    // PaymentsDb, owned here: the database layer's owner hands it over
    // together with its closer. Empty while not connected.
    std::shared_ptr<DbConnection> payments_db;
    std::string shopname;
    std::string shopid;
    // The shop's mall account id (the uniacid of its mall rows).
    std::string wxid;
    // Fee rates as fractions (the percentages of sxf.ini divided by 100).
    // Empty while no rate is set: no fee is written then, as a rate of 0
    // would erase the fees another PC computed.
    std::optional<float> fee_rate_zhifubao;
    std::optional<float> fee_rate_weixin;
};

// The program's one Session (see core/program.h for its lifetime).
Session& session();
