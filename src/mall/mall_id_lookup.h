#pragma once

struct Session;

// Finds the signed-in shop's mall account id (the uniacid of its rows in the
// mall database) and stores it in session.wxid; empty text when the shop has
// none or the lookup fails. False when the lookup failed, so that an empty id
// does not pass for a shop without a mall account.
bool lookup_mall_id(Session& session);
