#pragma once

#include <mutex>
#include <vector>

struct DbConnection;

// The connections one piece of work has open, so that a cancel from the
// window thread reaches whichever of them is busy (work that opens a
// connection per figure, or two at once). Thread-safe; cancel returns at once.
class DbCancelGroup {
public:
    // Adds a connection the work is about to use; one added after the cancel
    // is stopped at once.
    void add(DbConnection* connection);
    // Before the work closes it.
    void remove(DbConnection* connection);
    void cancel();
    bool cancelled() const;

private:
    mutable std::mutex mutex_;
    std::vector<DbConnection*> connections_;
    bool cancelled_ = false;
};

// Keeps a connection in a group while it lives (none: no group); at its end
// the connection's cancel is cleared, so a shared one serves the next work.
class DbCancelMember {
public:
    DbCancelMember(DbCancelGroup* group, DbConnection* connection);
    ~DbCancelMember();
    DbCancelMember(const DbCancelMember&) = delete;
    DbCancelMember& operator=(const DbCancelMember&) = delete;

private:
    DbCancelGroup* group_;
    DbConnection* connection_;
};
