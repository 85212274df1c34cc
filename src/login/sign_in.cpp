#include "login/sign_in.h"

#include "core/credentials.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_access.h"
#include "db/db_accounts.h"
#include "db/schema.h"
#include "login/login_statements.h"

bool connect_payments_db(Session& session, const DeploySettings& settings) {
    session.payments_db = open_payments_db(settings);
    if (!session.payments_db) {
        return false;
    }
    db_set_names(session.payments_db.get());
    return true;
}

SignInOutcome sign_in(Session& session, const DeploySettings& settings, const std::string& user,
                      const std::string& password) {
    if (user.empty()) {
        return SignInOutcome::MissingUser;
    }
    if (password.empty()) {
        return SignInOutcome::MissingPassword;
    }
    // Without a connection every attempt would read as wrong credentials and
    // only a restart would help: try the server again first.
    if (!session.payments_db && !connect_payments_db(session, settings)) {
        return SignInOutcome::ServerUnreachable;
    }
    namespace member = schema::shop_member;
    const DbRead account = db_read(session.payments_db.get(), sign_in_statement(user));
    if (!account.done()) {
        // A refused statement or a lost connection says nothing about the
        // password: never "wrong credentials".
        return SignInOutcome::ServerUnreachable;
    }
    std::string stored_user;
    std::string stored_digest;
    db_read_field(account.rows.get(), member::user, stored_user);
    db_read_field(account.rows.get(), member::passwd, stored_digest);
    db_read_field(account.rows.get(), member::shopname, session.shopname);
    db_read_field(account.rows.get(), member::shopid, session.shopid);

    // The server may find the row in another letter case; only the exact
    // name signs in.
    if (stored_user != user || md5_hex(password) != stored_digest) {
        return SignInOutcome::WrongCredentials;
    }
    return SignInOutcome::Success;
}
