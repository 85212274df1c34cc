/*
 * Holds the login's database steps: connecting PaymentsDb for the session, checking typed
 * credentials against the shop account row, and turning a TLS refusal into a message for the user.
 * sign_in checks its inputs, reconnects when the session has no connection, reads the account row,
 * and compares the name and the MD5 digest. On the way it writes the shop name and id into the
 * session.
 */
#include "login/sign_in.h"

#include "core/credentials.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_access.h"
#include "db/db_accounts.h"
#include "db/schema.h"
#include "login/login_statements.h"

std::string tls_refusal_message(DbTlsRefusal refusal, const DeploySettings& settings) {
    switch (refusal) {
        // Empty text tells the login window to show its generic server message instead.
        case DbTlsRefusal::none:
            return {};
        case DbTlsRefusal::no_tls_offered:
            return "数据库服务器没有提供加密连接（TLS），按部署设置 db_tls=" +
                   std::string(tls_mode_name(settings.db_tls)) +
                   "，程序不以明文连接。请联系服务器管理员为数据库开启 TLS。";
        case DbTlsRefusal::certificate_not_trusted:
            // The wording names the certificate authority from deploy.ini when db_tls_ca is set,
            // and the machine's trusted authorities otherwise.
            return std::string("数据库服务器的证书不受信任：它不是由") +
                   (settings.db_tls_ca.empty() ? "本机信任的证书颁发机构"
                                               : "部署设置 db_tls_ca 指定的证书颁发机构") +
                   "签发的，程序已拒绝连接。请联系管理员核对服务器的证书和 deploy.ini 中的 "
                   "db_tls_ca。";
        case DbTlsRefusal::host_name_mismatch:
            return "数据库服务器的证书与主机名 " + settings.db_host +
                   " 不符，程序已拒绝连接。请联系管理员把 deploy.ini 中的 db_host "
                   "改为证书上的名称，或为服务器换上写有这个名称的证书。";
        case DbTlsRefusal::ca_file_unreadable:
            return "无法读取证书颁发机构文件 " + settings.db_tls_ca +
                   "（deploy.ini 中的 db_tls_ca），程序没有连接数据库。请联系管理员检查这个文件。";
    }
    return {};
}

bool connect_payments_db(Session& session, const DeploySettings& settings,
                         DbTlsRefusal* tls_refusal) {
    // The session's connection is replaced even on failure, so a failed connect leaves it without
    // one and the next sign_in tries again.
    session.payments_db = open_payments_db(settings, tls_refusal);
    if (!session.payments_db) {
        return false;
    }
    db_set_names(session.payments_db.get());
    return true;
}

SignInOutcome sign_in(Session& session, const DeploySettings& settings, const std::string& user,
                      const std::string& password, DbTlsRefusal* tls_refusal) {
    // The user name is checked before the password: with both empty, the outcome is MissingUser.
    if (user.empty()) {
        return SignInOutcome::MissingUser;
    }
    if (password.empty()) {
        return SignInOutcome::MissingPassword;
    }
    // Without a connection every attempt would read as wrong credentials and
    // only a restart would help: try the server again first.
    if (!session.payments_db && !connect_payments_db(session, settings, tls_refusal)) {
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
    // Stored before the comparison, so a wrong password still leaves the shop's name and id in the
    // session.
    db_read_field(account.rows.get(), member::shopname, session.shopname);
    db_read_field(account.rows.get(), member::shopid, session.shopid);

    // The server may find the row in another letter case; only the exact
    // name signs in.
    if (stored_user != user || md5_hex(password) != stored_digest) {
        return SignInOutcome::WrongCredentials;
    }
    return SignInOutcome::Success;
}
