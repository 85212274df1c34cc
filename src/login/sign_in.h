#pragma once

#include <string>

#include "db/database.h"

struct DeploySettings;
struct Session;

enum class SignInOutcome {
    Success,
    MissingUser,        // "错误！请输入用户名"
    MissingPassword,    // "错误！请输入密码"
    WrongCredentials,   // "用户名或密码错误"
    ServerUnreachable,  // "服务器连接异常！"
};

// Checks the typed user name and password against the shop accounts. On an
// attempt that reaches the account query, the shop's name and id are stored
// in the session (also when the password then turns out wrong). While the
// session has no connection, the attempt first connects again.
// tls_refusal (when given) says why a connect it made was refused for its
// encryption.
SignInOutcome sign_in(Session& session, const DeploySettings& settings, const std::string& user,
                      const std::string& password, DbTlsRefusal* tls_refusal = nullptr);

// Opens PaymentsDb for the session and switches it to GBK; false when the
// server cannot be reached or was refused for its encryption (tls_refusal,
// when given, says why).
bool connect_payments_db(Session& session, const DeploySettings& settings,
                         DbTlsRefusal* tls_refusal = nullptr);

// What the login screen says in place of "服务器连接异常！" when the
// connection was refused for its encryption: why, and what to do.
std::string tls_refusal_message(DbTlsRefusal refusal, const DeploySettings& settings);
