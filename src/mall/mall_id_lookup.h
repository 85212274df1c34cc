#pragma once

#include "db/database.h"

struct Session;

// Finds the signed-in shop's mall account id (the uniacid of its rows in the
// mall database) on session.payments_db and stores it in session.wxid: empty
// text when the shop has none or the lookup fails. The outcome tells the two
// apart (done with an empty id: the shop has no mall account), so that a
// failed lookup never passes for a shop without one.
DbOutcome lookup_mall_id(Session& session);
