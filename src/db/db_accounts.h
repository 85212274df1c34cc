#pragma once

#include "db/database.h"

struct DeploySettings;

// The service's two databases and the client's built-in accounts on them
// (their passwords are deployment settings).
inline constexpr char kPaymentsDbUser[] = "mrlanbo";
inline constexpr char kPaymentsDbName[] = "xinghe";
inline constexpr char kMallDbUser[] = "app_hdyqm_net_c";
inline constexpr char kMallDbName[] = "app_hdyqm_net_c";

// The deployment's db_tls and db_tls_ca.
DbTls deploy_db_tls(const DeploySettings& settings);

// Both on the deployment's database server, encrypted as it says; empty when
// it cannot be reached or refuses the account or the connection's
// encryption (refusal, when given, says why for the last).
DbConnectionOwner open_payments_db(const DeploySettings& settings, DbTlsRefusal* refusal = nullptr);
DbConnectionOwner open_mall_db(const DeploySettings& settings, DbTlsRefusal* refusal = nullptr);
