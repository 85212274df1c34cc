// Opening, reopening, closing and stopping connections.
#include <errmsg.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <mutex>
#include <optional>
#include <vector>

#include "core/detached_thread.h"
#include "db/connection_state.h"
#include "db/db_failure_report.h"

namespace db_detail {

namespace {

std::once_flag library_once;

// A KILL QUERY must not hold the cancelling thread when the server does not
// answer either.
constexpr unsigned int kKillTimeoutSeconds = 3;

// The library's own options, as MariaDB's clients set them for --ssl,
// --ssl-ca and --ssl-verify-server-cert.
void set_tls_options(MYSQL* mysql, const DbTls& tls) {
    if (tls.mode == TlsMode::off) {
        return;
    }
    if (!tls.ca_file.empty()) {
        mysql_options(mysql, MYSQL_OPT_SSL_CA, tls.ca_file.c_str());
    }
    // Asks for TLS whenever the server offers it; the library goes on in
    // clear when it does not (required checks that afterwards).
    my_bool on = 1;
    mysql_options(mysql, MYSQL_OPT_SSL_ENFORCE, &on);
    if (tls.mode == TlsMode::verify) {
        // Refuses a server without TLS before the account is sent.
        mysql_options(mysql, MYSQL_OPT_SSL_VERIFY_SERVER_CERT, &on);
    }
}

// The library answers every TLS failure with one error number; its text
// tells them apart.
DbTlsRefusal tls_refusal_of(MYSQL* mysql, const DbTls& tls) {
    if (tls.mode == TlsMode::off || mysql_errno(mysql) != CR_SSL_CONNECTION_ERROR) {
        return DbTlsRefusal::none;
    }
    const std::string_view text = mysql_error(mysql);
    if (text.find("does not support") != std::string_view::npos) {
        return DbTlsRefusal::no_tls_offered;
    }
    if (text.find("Validation of SSL server certificate failed") != std::string_view::npos) {
        return DbTlsRefusal::host_name_mismatch;
    }
    if (tls.mode == TlsMode::verify || !tls.ca_file.empty()) {
        return DbTlsRefusal::certificate_not_trusted;
    }
    return DbTlsRefusal::none;
}

std::string tls_refusal_reason(DbTlsRefusal refusal) {
    switch (refusal) {
        case DbTlsRefusal::none:
            return {};
        case DbTlsRefusal::no_tls_offered:
            return "the server offers no TLS";
        case DbTlsRefusal::certificate_not_trusted:
            return "the server's certificate is not trusted";
        case DbTlsRefusal::host_name_mismatch:
            return "the server's certificate does not match the host name";
        case DbTlsRefusal::ca_file_unreadable:
            return "the CA file cannot be read";
    }
    return {};
}

// One node of the connection.
MYSQL* open_with_timeouts(const DbConnection& target, const DbHostPort& node,
                          unsigned int connect_timeout, unsigned int read_write_timeout,
                          DbTlsRefusal* refusal = nullptr) {
    DbTlsRefusal refused = DbTlsRefusal::none;
    auto report_refusal = [&](MYSQL* mysql) {
        std::string reason = tls_refusal_reason(refused);
        if (!reason.empty()) {
            reason += " (db_tls=" + std::string(tls_mode_name(target.tls.mode)) + ")";
        }
        report_connect_failure(mysql, node.host, node.port, target.database, reason);
        if (refusal) {
            *refusal = refused;
        }
    };
    if (target.tls.mode != TlsMode::off && !target.tls.ca_file.empty() &&
        ::access(target.tls.ca_file.c_str(), R_OK) != 0) {
        refused = DbTlsRefusal::ca_file_unreadable;
        report_refusal(nullptr);
        return nullptr;
    }
    std::call_once(library_once, [] { mysql_library_init(0, nullptr, nullptr); });
    MYSQL* mysql = mysql_init(nullptr);
    if (!mysql) {
        return nullptr;
    }
    // The library must know the connection speaks GBK before the first byte
    // is sent: its escaping depends on it, and "set names" alone does not
    // tell it when the server does not report the change.
    mysql_options(mysql, MYSQL_SET_CHARSET_NAME, "gbk");
    my_bool reconnect = 0;
    mysql_options(mysql, MYSQL_OPT_RECONNECT, &reconnect);
    // Without them a host that does not answer holds the caller for the
    // kernel's TCP time-out, and a server that stops answering for ever.
    mysql_options(mysql, MYSQL_OPT_CONNECT_TIMEOUT, &connect_timeout);
    mysql_options(mysql, MYSQL_OPT_READ_TIMEOUT, &read_write_timeout);
    mysql_options(mysql, MYSQL_OPT_WRITE_TIMEOUT, &read_write_timeout);
    set_tls_options(mysql, target.tls);
    if (!mysql_real_connect(mysql, node.host.c_str(), target.user.c_str(), target.password.c_str(),
                            target.database.c_str(), static_cast<unsigned int>(node.port), nullptr,
                            0)) {
        refused = tls_refusal_of(mysql, target.tls);
        report_refusal(mysql);
        mysql_close(mysql);
        return nullptr;
    }
    if (target.tls.mode == TlsMode::required && !mysql_get_ssl_cipher(mysql)) {
        // Closed before the first statement: nothing but the handshake went
        // out in clear.
        refused = DbTlsRefusal::no_tls_offered;
        report_refusal(nullptr);
        mysql_close(mysql);
        return nullptr;
    }
    return mysql;
}

// What a KILL QUERY needs, copied: the connection may be closed before the
// kill is sent. A thread id means something only on the node it came from.
struct KillTarget {
    DbHostPort node;
    std::string user;
    std::string password;
    std::string database;
    DbTls tls;
    unsigned long thread_id = 0;
};

void send_kill(const KillTarget& target) {
    DbConnection account;
    account.user = target.user;
    account.password = target.password;
    account.database = target.database;
    account.tls = target.tls;
    MYSQL* killer =
        open_with_timeouts(account, target.node, kKillTimeoutSeconds, kKillTimeoutSeconds);
    if (!killer) {
        return;
    }
    const std::string kill = "KILL QUERY " + std::to_string(target.thread_id);
    mysql_real_query(killer, kill.data(), kill.size());
    mysql_close(killer);
}

}  // namespace

MYSQL* open_mysql(const DbConnection& target, size_t first_node, size_t& opened_node,
                  DbTlsRefusal* refusal) {
    const size_t count = target.nodes.size();
    if (count == 0) {
        return nullptr;
    }
    if (count == 1) {
        opened_node = 0;
        return open_with_timeouts(target, target.nodes[0], kDbConnectTimeoutSeconds,
                                  kDbReadWriteTimeoutSeconds, refusal);
    }
    using Clock = std::chrono::steady_clock;
    const Clock::time_point until = Clock::now() + std::chrono::seconds(kDbConnectAttemptSeconds);
    std::vector<DbHostPort> tried;
    DbTlsRefusal last_refusal = DbTlsRefusal::none;
    for (size_t step = 0; step < count; ++step) {
        const auto left =
            std::chrono::duration_cast<std::chrono::seconds>(until - Clock::now()).count();
        if (left < 1) {
            break;
        }
        const size_t at = (first_node + step) % count;
        const unsigned int timeout =
            std::min(kDbConnectTimeoutSeconds, static_cast<unsigned int>(left));
        DbTlsRefusal refused = DbTlsRefusal::none;
        if (MYSQL* mysql = open_with_timeouts(target, target.nodes[at], timeout,
                                              kDbReadWriteTimeoutSeconds, &refused)) {
            opened_node = at;
            if (refusal) {
                *refusal = DbTlsRefusal::none;
            }
            return mysql;
        }
        tried.push_back(target.nodes[at]);
        if (refused != DbTlsRefusal::none) {
            last_refusal = refused;
        }
    }
    std::vector<DbHostPort> not_tried;
    for (size_t step = tried.size(); step < count; ++step) {
        not_tried.push_back(target.nodes[(first_node + step) % count]);
    }
    report_no_node_answered(tried, not_tried, target.database);
    if (refusal) {
        *refusal = last_refusal;
    }
    return nullptr;
}

void adopt_mysql(DbConnection& connection, MYSQL* mysql, size_t node) {
    std::lock_guard lock(connection.socket_mutex);
    connection.node = node;
    connection.mysql = mysql;
    connection.result_pending = false;
    connection.thread_id = mysql ? mysql_thread_id(mysql) : 0;
    connection.socket = mysql ? static_cast<int>(mysql_get_socket(mysql)) : -1;
    connection.encrypted = mysql && mysql_get_ssl_cipher(mysql) != nullptr;
}

void drop_mysql(DbConnection& connection) {
    std::lock_guard lock(connection.socket_mutex);
    if (connection.mysql) {
        mysql_close(connection.mysql);
    }
    connection.mysql = nullptr;
    connection.result_pending = false;
    connection.thread_id = 0;
    connection.socket = -1;
    connection.encrypted = false;
}

bool connection_lost(unsigned int error) {
    switch (error) {
        case 2006:  // CR_SERVER_GONE_ERROR
        case 2013:  // CR_SERVER_LOST
        case 2055:  // CR_SERVER_LOST_EXTENDED
        case 1927:  // ER_CONNECTION_KILLED
        case 1053:  // ER_SERVER_SHUTDOWN
        case 4031:  // ER_CLIENT_INTERACTION_TIMEOUT (MySQL 8)
        case 2002:  // CR_CONNECTION_ERROR
        case 2003:  // CR_CONN_HOST_ERROR
        // On an encrypted session a connection the server closed or a
        // socket db_cancel shut down shows as a TLS read or write failure.
        case 2026:  // CR_SSL_CONNECTION_ERROR
            return true;
        default:
            return false;
    }
}

bool reopen(DbConnection& connection) {
    drop_mysql(connection);
    const size_t count = connection.nodes.size();
    size_t opened = 0;
    MYSQL* mysql = open_mysql(connection, count == 0 ? 0 : (connection.node + 1) % count, opened);
    if (!mysql) {
        return false;
    }
    static constexpr std::string_view set_names = "set names GBK";
    if (mysql_real_query(mysql, set_names.data(), set_names.size()) != 0) {
        mysql_close(mysql);
        return false;
    }
    adopt_mysql(connection, mysql, opened);
    return true;
}

}  // namespace db_detail

using namespace db_detail;

DbConnection* db_connect(const std::string& host, const std::string& user,
                         const std::string& password, const std::string& database, int port) {
    return db_connect(host, user, password, database, port, DbTls{});
}

DbConnection* db_connect(const std::string& host, const std::string& user,
                         const std::string& password, const std::string& database, int port,
                         const DbTls& tls, DbTlsRefusal* refusal) {
    if (refusal) {
        *refusal = DbTlsRefusal::none;
    }
    std::optional<std::vector<DbHostPort>> nodes = parse_db_host_list(host, port);
    if (!nodes) {
        report_connect_failure(nullptr, host, port, database, "not a host list");
        return nullptr;
    }
    auto* connection = new DbConnection;
    connection->nodes = std::move(*nodes);
    connection->user = user;
    connection->password = password;
    connection->database = database;
    connection->tls = tls;
    size_t opened = 0;
    MYSQL* mysql = open_mysql(*connection, 0, opened, refusal);
    if (!mysql) {
        delete connection;
        return nullptr;
    }
    adopt_mysql(*connection, mysql, opened);
    return connection;
}

bool db_encrypted(DbConnection* connection) {
    return connection && connection->encrypted;
}

void db_close(DbConnection* connection) {
    if (!connection) {
        return;
    }
    {
        std::lock_guard lock(connection->in_use);
        drop_mysql(*connection);
    }
    delete connection;
}

void db_cancel(DbConnection* connection) {
    if (!connection) {
        return;
    }
    connection->cancel_requested = true;
    KillTarget target;
    {
        std::lock_guard lock(connection->socket_mutex);
        target.thread_id = connection->thread_id;
        if (connection->node < connection->nodes.size()) {
            target.node = connection->nodes[connection->node];
        }
        if (connection->socket >= 0) {
            // The worker returns at once, also from a server that stopped
            // answering; the statement's outcome is then judged as that of a
            // lost connection (a write outside a transaction: unknown).
            ::shutdown(connection->socket, SHUT_RDWR);
        }
    }
    if (target.thread_id == 0) {
        return;
    }
    // The server may go on with the statement until it notices: stop it
    // there too, from a connection of its own and a thread nobody waits for.
    target.user = connection->user;
    target.password = connection->password;
    target.database = connection->database;
    target.tls = connection->tls;
    start_detached_thread(0, [target] { send_kill(target); });
}

void db_clear_cancel(DbConnection* connection) {
    if (connection) {
        connection->cancel_requested = false;
    }
}

bool db_cancel_requested(const DbConnection* connection) {
    return connection && connection->cancel_requested;
}
