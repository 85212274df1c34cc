#pragma once

#include <cstdio>

#include "core/deploy_settings.h"
#include "db/db_accounts.h"

// One of the service's databases at the deployment settings (scripts/bench
// starts the services), or a line on stderr saying where it was looked for.
inline DbConnectionOwner open_bench_db(DbConnectionOwner (*open)(const DeploySettings&,
                                                                 DbTlsRefusal*),
                                       const DeploySettings& settings, const char* name) {
    DbConnectionOwner db = open(settings, nullptr);
    if (!db) {
        std::fprintf(stderr, "%s not reachable at %s:%d\n", name, settings.db_host.c_str(),
                     settings.db_port);
    }
    return db;
}
