// The database connections' encryption against the test server, which
// offers TLS with a certificate of the test services' CA, and against a
// second, small server without TLS.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "core/deploy_settings.h"
#include "core/failure_log.h"
#include "core/session.h"
#include "db/db_access.h"
#include "db/db_accounts.h"
#include "login/sign_in.h"
#include "support/tcp_relay.h"
#include "support/temp_folder.h"
#include "support/test_database.h"
#include "support/test_shop.h"

namespace {

// An unset variable gives empty text, so a CA the test services do not name leaves ca_ empty,
// which the mode test then asserts against.
std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Holds every failure-log message passed to keep_report. It is never cleared, so later checks
// search all that was logged so far in the process. The mutex serialises appends and reads.
std::mutex reports_mutex;
std::string reports;

// Failure sink installed in SetUp; it ignores the area and appends each message as one line.
void keep_report(FailureArea, const std::string& message) {
    std::lock_guard lock(reports_mutex);
    reports += message + "\n";
}

std::string reported() {
    std::lock_guard lock(reports_mutex);
    return reports;
}

// The server's cipher of the connection's own session; empty in clear.
std::string session_cipher(DbConnection* db) {
    // SHOW STATUS reports the Ssl_cipher of this very session, so the test sees the server's view
    // of the encryption rather than the client's.
    const DbRead status = db_read(db, Statement("SHOW STATUS LIKE 'Ssl_cipher'"));
    std::string cipher;
    EXPECT_TRUE(status.done());
    db_read_field(status.rows.get(), "Value", cipher);
    return cipher;
}

class EncryptedConnection : public testing::Test {
protected:
    // The deployment's settings give the port and password, and the sink is set before any
    // connection is tried, so every refusal gets logged into reports.
    void SetUp() override {
        settings_ = load_deploy_settings();
        set_failure_sink(&keep_report);
    }
    // Removes the sink so nothing calls keep_report once the fixture is gone.
    void TearDown() override { set_failure_sink(nullptr); }

    // Connects as the payments user. Port 0 means the deployment's db_port. db_connect receives
    // refusal's address and reports there why a TLS mode refused; a refused connection leaves the
    // owner null.
    DbConnectionOwner connect(const DbTls& tls, DbTlsRefusal& refusal,
                              const std::string& host = "127.0.0.1", int port = 0) {
        return DbConnectionOwner(db_connect(host, kPaymentsDbUser, settings_.payments_db_password,
                                            kPaymentsDbName, port ? port : settings_.db_port, tls,
                                            &refusal));
    }

    DeploySettings settings_;
    // other_ca_ names a CA that did not issue the server's certificate, as the refusals expected
    // for it show.
    const std::string ca_ = environment("XINGHE_TEST_DB_TLS_CA");
    const std::string other_ca_ = environment("XINGHE_TEST_DB_OTHER_CA");
};

TEST_F(EncryptedConnection, each_mode_encrypts_or_refuses_as_it_says) {
    struct Case {
        const char* name;
        TlsMode mode;
        std::string ca;
        bool encrypted;        // connects, encrypted or not
        DbTlsRefusal refusal;  // none: connects
        const char* message;   // part of the login screen's text
        const char* logged;    // part of the failure log's line
    };
    // preferred with another CA still refuses instead of falling back to clear text. verify
    // without a CA file checks against the machine's own trusted CAs and fails.
    const Case cases[] = {
        {"off", TlsMode::off, "", false, DbTlsRefusal::none, "", ""},
        {"preferred", TlsMode::preferred, "", true, DbTlsRefusal::none, "", ""},
        {"preferred, the CA", TlsMode::preferred, ca_, true, DbTlsRefusal::none, "", ""},
        {"required", TlsMode::required, "", true, DbTlsRefusal::none, "", ""},
        {"verify", TlsMode::verify, ca_, true, DbTlsRefusal::none, "", ""},
        {"verify, another CA", TlsMode::verify, other_ca_, false,
         DbTlsRefusal::certificate_not_trusted, "证书不受信任", "certificate is not trusted"},
        {"verify, the system's CAs", TlsMode::verify, "", false,
         DbTlsRefusal::certificate_not_trusted, "本机信任的证书颁发机构",
         "certificate is not trusted"},
        {"preferred, another CA", TlsMode::preferred, other_ca_, false,
         DbTlsRefusal::certificate_not_trusted, "db_tls_ca", "certificate is not trusted"},
        {"verify, no CA file", TlsMode::verify, "/nonexistent/ca.pem", false,
         DbTlsRefusal::ca_file_unreadable, "/nonexistent/ca.pem", "CA file cannot be read"},
    };
    // Without the services' CA the verify cases could not pass, so the run stops here.
    ASSERT_FALSE(ca_.empty()) << "the test services name no CA";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for every case, so that a refusal left by an earlier case cannot pass for this
        // one's.
        DbTlsRefusal refusal = DbTlsRefusal::none;
        DbConnectionOwner db = connect(DbTls{c.mode, c.ca}, refusal);
        EXPECT_EQ(refusal, c.refusal);
        if (c.refusal == DbTlsRefusal::none) {
            ASSERT_NE(db, nullptr);
            EXPECT_EQ(db_encrypted(db.get()), c.encrypted);
            // Checks the client's db_encrypted against the cipher the server reports for the
            // session.
            EXPECT_EQ(session_cipher(db.get()).empty(), !c.encrypted);
            continue;
        }
        EXPECT_EQ(db, nullptr);
        // tls_refusal_message reads the mode and CA path from the settings, so a copy carries this
        // case's values, and a text such as the missing CA path can be found in it.
        DeploySettings settings = settings_;
        settings.db_tls = c.mode;
        settings.db_tls_ca = c.ca;
        EXPECT_NE(tls_refusal_message(c.refusal, settings).find(c.message), std::string::npos)
            << tls_refusal_message(c.refusal, settings);
        EXPECT_NE(reported().find(c.logged), std::string::npos) << reported();
    }
}

TEST_F(EncryptedConnection, verify_refuses_a_certificate_made_out_to_another_name) {
    // The same server under an address its certificate does not name.
    TcpRelay relay(settings_.db_port, "127.0.0.2");
    ASSERT_NE(relay.port(), 0);
    DbTlsRefusal refusal = DbTlsRefusal::none;
    EXPECT_EQ(connect(DbTls{TlsMode::verify, ca_}, refusal, "127.0.0.2", relay.port()), nullptr);
    EXPECT_EQ(refusal, DbTlsRefusal::host_name_mismatch);
    // The message names the host from the settings, so db_host is set to the relay's address
    // before the text is built.
    settings_.db_host = "127.0.0.2";
    EXPECT_NE(tls_refusal_message(refusal, settings_).find("与主机名 127.0.0.2 不符"),
              std::string::npos);
    EXPECT_NE(reported().find("does not match the host name"), std::string::npos) << reported();
    // Without the host check the same certificate is accepted.
    DbConnectionOwner db =
        connect(DbTls{TlsMode::required, ca_}, refusal, "127.0.0.2", relay.port());
    ASSERT_NE(db, nullptr);
    EXPECT_TRUE(db_encrypted(db.get()));
}

TEST_F(EncryptedConnection, what_crosses_the_network_at_sign_in) {
    // An admin connection creates the test shop whose user then signs in.
    DbConnectionOwner admin = connect_payments_db();
    ASSERT_NE(admin, nullptr);
    TestShop shop(admin.get(), "秘密pw");
    struct Case {
        TlsMode mode;
        bool user_readable;
    };
    // off shows that the capture would see the name if it went in clear.
    for (const Case c : {Case{TlsMode::preferred, false}, Case{TlsMode::off, true}}) {
        SCOPED_TRACE(std::string(tls_mode_name(c.mode)));
        // A fresh relay for each mode sits between client and server on the deployment's port and
        // records the bytes that pass.
        TcpRelay relay(settings_.db_port);
        DeploySettings settings = settings_;
        settings.db_port = relay.port();
        settings.db_tls = c.mode;
        Session session;
        EXPECT_EQ(sign_in(session, settings, shop.user, "秘密pw"), SignInOutcome::Success);
        // Resetting the session's connection ends the traffic before the capture is read.
        session.payments_db.reset();
        // With preferred the server offers TLS, so the user name never shows in the captured
        // bytes; with off it does.
        EXPECT_EQ(relay.captured().find(shop.user) != std::string::npos, c.user_readable);
        // A non-empty capture shows that the sign-in really went through the relay.
        EXPECT_FALSE(relay.captured().empty());
    }
}

// A second server, without TLS, logging every statement it receives.
class PlainServer : public EncryptedConnection {
protected:
    // Starts the second server once for the suite with the services' script, which keeps its files
    // in a temporary folder. started_ keeps whether the command exited with 0, so the test itself
    // reports a failed start.
    static void SetUpTestSuite() {
        folder_ = new TempFolder;
        const std::string command = environment("XINGHE_TEST_SERVICES_PLAIN_DB") + " start '" +
                                    folder_->path() + "' >/dev/null";
        started_ = std::system(command.c_str()) == 0;
    }
    // Stops the server and deletes its folder after the suite's last test.
    static void TearDownTestSuite() {
        const std::string command = environment("XINGHE_TEST_SERVICES_PLAIN_DB") + " stop '" +
                                    folder_->path() + "' >/dev/null";
        std::system(command.c_str());
        delete folder_;
    }
    // The server writes its port into a file in its folder; atoi gives 0 when that file holds no
    // number.
    int port() { return std::atoi(read_whole_file(folder_->file("port")).c_str()); }
    // What the server logged since the last call.
    std::string new_log() {
        const std::string log = read_whole_file(folder_->file("general.log"));
        // min keeps substr within range if the log is shorter than what was already seen.
        std::string added = log.substr(std::min(seen_, log.size()));
        seen_ = log.size();
        return added;
    }

    static TempFolder* folder_;
    static bool started_;
    size_t seen_ = 0;
};
TempFolder* PlainServer::folder_ = nullptr;
bool PlainServer::started_ = false;

TEST_F(PlainServer, required_and_verify_refuse_it_before_any_statement) {
    ASSERT_TRUE(started_) << "the server without TLS did not start";
    // Skips whatever the server logged before this test, so only this test's statements are
    // searched.
    new_log();
    // preferred goes on in clear, and the log shows what the client sends.
    DbTlsRefusal refusal = DbTlsRefusal::none;
    DbConnectionOwner plain = connect(DbTls{TlsMode::preferred, ""}, refusal, "127.0.0.1", port());
    ASSERT_NE(plain, nullptr);
    EXPECT_FALSE(db_encrypted(plain.get()));
    EXPECT_TRUE(db_execute(plain.get(), "select 'sent in clear'"));
    plain.reset();
    // The statement shows up in the server's log, so the log is known to record what clients send,
    // and the missing entries below mean something.
    EXPECT_NE(new_log().find("sent in clear"), std::string::npos);

    for (TlsMode mode : {TlsMode::required, TlsMode::verify}) {
        SCOPED_TRACE(std::string(tls_mode_name(mode)));
        // Each attempt overwrites refusal, which the preferred connection left at none.
        DbConnectionOwner db = connect(DbTls{mode, ca_}, refusal, "127.0.0.1", port());
        EXPECT_EQ(db, nullptr);
        EXPECT_EQ(refusal, DbTlsRefusal::no_tls_offered);
        const std::string log = new_log();
        // No Query or Init DB entry means the client stopped before sending any statement or
        // choosing a database.
        EXPECT_EQ(log.find("Query"), std::string::npos) << log;
        EXPECT_EQ(log.find("Init DB"), std::string::npos) << log;
        // The failure log's line names the mode, for example db_tls=required.
        EXPECT_NE(reported().find(
                      "the server offers no TLS (db_tls=" + std::string(tls_mode_name(mode)) + ")"),
                  std::string::npos)
            << reported();
        DeploySettings settings = settings_;
        settings.db_tls = mode;
        EXPECT_NE(tls_refusal_message(refusal, settings).find("没有提供加密连接"),
                  std::string::npos);
    }
}

}  // namespace
