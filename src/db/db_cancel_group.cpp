/*
 * Keeps a mutex-guarded list of the connections one piece of work uses, together with a cancelled
 * flag that stays set. cancel sets the flag and cancels every listed connection; add cancels a
 * newcomer at once when the flag is already set. DbCancelMember ties a connection's membership to
 * its own lifetime.
 */
#include "db/db_cancel_group.h"

#include <algorithm>

#include "db/database.h"

void DbCancelGroup::add(DbConnection* connection) {
    if (!connection) {
        return;
    }
    std::lock_guard lock(mutex_);
    connections_.push_back(connection);
    if (cancelled_) {
        db_cancel(connection);
    }
}

void DbCancelGroup::remove(DbConnection* connection) {
    std::lock_guard lock(mutex_);
    // Removes every copy of the pointer, so a connection added twice leaves the list entirely.
    connections_.erase(std::remove(connections_.begin(), connections_.end(), connection),
                       connections_.end());
}

void DbCancelGroup::cancel() {
    std::lock_guard lock(mutex_);
    cancelled_ = true;
    for (DbConnection* connection : connections_) {
        db_cancel(connection);
    }
}

bool DbCancelGroup::cancelled() const {
    std::lock_guard lock(mutex_);
    return cancelled_;
}

DbCancelMember::DbCancelMember(DbCancelGroup* group, DbConnection* connection)
    : group_(group), connection_(connection) {
    if (group_) {
        group_->add(connection_);
    }
}

DbCancelMember::~DbCancelMember() {
    if (group_) {
        group_->remove(connection_);
        // The work is over: a shared connection serves the next one again.
        db_clear_cancel(connection_);
    }
}
