#include "core/program.h"

#include <cstdlib>
#include <memory>

#include "core/session.h"
#include "core/task_pool.h"

namespace {

void (*cleanup_observer)(const Session&) = nullptr;

// The program-wide objects live together and the exit clean-up is their
// destructor: a clean-up registered apart from them could run after the
// Session it clears has already been destroyed.
struct ProgramObjects {
    Session session;
    std::unique_ptr<TaskPool> pool = std::make_unique<TaskPool>();

    ~ProgramObjects() {
        if (cleanup_observer) {
            cleanup_observer(session);
        }
        session.uid_flag.clear();
        session.shopname.clear();
        session.shopid.clear();
        // Destroying the pool does not wait for its workers.
        pool.reset();
        session.wxid.clear();
    }
};

ProgramObjects& program_objects() {
    static ProgramObjects objects;
    return objects;
}

}  // namespace

Session& session() {
    return program_objects().session;
}

TaskPool& task_pool() {
    ProgramObjects& objects = program_objects();
    if (!objects.pool) {
        objects.pool = std::make_unique<TaskPool>();
    }
    return *objects.pool;
}

void register_exit_cleanup() {
    program_objects();
}

void end_program() {
    std::exit(0);
}

void set_exit_cleanup_observer(void (*observer)(const Session& session)) {
    cleanup_observer = observer;
}
