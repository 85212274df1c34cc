/*
 * Opens the service's two databases with the fixed accounts and names of db_accounts.h, taking
 * host, port, passwords and encryption from the deployment settings. Each connection is wrapped in
 * an owner, so db_close runs when the owner goes.
 */
#include "db/db_accounts.h"

#include "core/deploy_settings.h"

DbTls deploy_db_tls(const DeploySettings& settings) {
    return DbTls{settings.db_tls, settings.db_tls_ca};
}

DbConnectionOwner open_payments_db(const DeploySettings& settings, DbTlsRefusal* refusal) {
    // A failed connect yields an owner that holds null.
    return DbConnectionOwner(db_connect(settings.db_host, kPaymentsDbUser,
                                        settings.payments_db_password, kPaymentsDbName,
                                        settings.db_port, deploy_db_tls(settings), refusal));
}

DbConnectionOwner open_mall_db(const DeploySettings& settings, DbTlsRefusal* refusal) {
    return DbConnectionOwner(db_connect(settings.db_host, kMallDbUser, settings.mall_db_password,
                                        kMallDbName, settings.db_port, deploy_db_tls(settings),
                                        refusal));
}
