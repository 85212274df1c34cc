// Ends as the program does after a sign-in, in a process of its own: the
// program-wide objects made first thing, a shop name that lives on the heap
// (six Chinese characters), then the end through end_program ("exit") or by
// returning from main ("return"). The exit clean-up's view of the session is
// printed, so the test sees whether the session was still whole then.

#include <cstdio>
#include <cstring>

#include "core/program.h"
#include "core/session.h"
#include "core/task_pool.h"

int main(int argc, char** argv) {
    register_exit_cleanup();
    set_exit_cleanup_observer([](const Session& s) {
        std::printf("%s|%s\n", s.shopname.c_str(), s.shopid.c_str());
        std::fflush(stdout);
    });
    session().shopname = "星河六字门店";
    session().shopid = "shop-with-an-id-longer-than-fifteen";
    task_pool().start();
    if (argc > 1 && std::strcmp(argv[1], "return") == 0) {
        return 0;
    }
    end_program();
}
