#pragma once

#include "db/database.h"

struct DeploySettings;

// The service's two databases and the client's built-in accounts on them
// (their passwords are deployment settings).
inline constexpr char kPaymentsDbUser[] = "mrlanbo";
inline constexpr char kPaymentsDbName[] = "xinghe";
inline constexpr char kMallDbUser[] = "app_hdyqm_net_c";
inline constexpr char kMallDbName[] = "app_hdyqm_net_c";

// Both on the deployment's database server; empty when it cannot be reached
// or refuses the account.
DbConnectionOwner open_payments_db(const DeploySettings& settings);
DbConnectionOwner open_mall_db(const DeploySettings& settings);
