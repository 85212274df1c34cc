/*
 * Drives sign_in against a live payments database with a shop account created by TestShop whose
 * password is 秘密pw. The fixture connects, builds the shop and puts the connection into the
 * session. attempt then calls sign_in with freshly loaded deploy settings, so every test sees the
 * same settings unless it builds its own. Each test pairs one kind of input or server state with
 * one SignInOutcome and checks what the session holds afterwards.
 */
#include "login/sign_in.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include "core/deploy_settings.h"
#include "core/session.h"
#include "support/test_database.h"
#include "support/test_shop.h"

namespace {

class SignInTest : public testing::Test {
protected:
    void SetUp() override {
        db_ = connect_payments_db();
        // Every test needs the database, so a failed connection stops the test before TestShop
        // writes to it.
        ASSERT_NE(db_, nullptr);
        shop_ = std::make_unique<TestShop>(db_.get(), "秘密pw");
        // db_ stays the owner of the connection; tests overwrite session_.payments_db to set up a
        // missing or limited connection.
        session_.payments_db = lend(db_.get());
    }
    SignInOutcome attempt(const std::string& user, const std::string& password) {
        return sign_in(session_, load_deploy_settings(), user, password);
    }

    DbConnectionOwner db_;
    std::unique_ptr<TestShop> shop_;
    Session session_;
};

// A success fills shopid and shopname in the session from the account that was found.
TEST_F(SignInTest, the_exact_name_and_password_sign_in_and_fill_the_session) {
    EXPECT_EQ(attempt(shop_->user, "秘密pw"), SignInOutcome::Success);
    EXPECT_EQ(session_.shopid, shop_->shopid);
    EXPECT_EQ(session_.shopname, "测试门店");
}

TEST_F(SignInTest, each_failure_has_its_outcome) {
    struct Case {
        std::string user;
        std::string password;
        SignInOutcome outcome;
    };
    // This case only differs from the real name while the name begins with a lower-case letter;
    // toupper leaves any other first byte unchanged.
    std::string upper = shop_->user;
    upper[0] = static_cast<char>(std::toupper(upper[0]));
    // Empty fields have their own outcomes. Every other mismatch, including a quote in the name or
    // fixed texts in both fields, gives WrongCredentials and never a match.
    const Case cases[] = {
        {"", "x", SignInOutcome::MissingUser},
        {shop_->user, "", SignInOutcome::MissingPassword},
        {shop_->user, "wrong", SignInOutcome::WrongCredentials},
        {"nosuchuser", "秘密pw", SignInOutcome::WrongCredentials},
        // The server finds the row whatever the letter case; the name must match exactly.
        {upper, "秘密pw", SignInOutcome::WrongCredentials},
        {"请输入账号", "请输入密码", SignInOutcome::WrongCredentials},
        {"x' OR '1'='1", "秘密pw", SignInOutcome::WrongCredentials},
    };
    for (const Case& c : cases) {
        // SCOPED_TRACE names the failing pair, since all cases share one EXPECT.
        SCOPED_TRACE(c.user + " / " + c.password);
        SignInOutcome outcome = attempt(c.user, c.password);
        EXPECT_EQ(outcome, c.outcome);
    }
}

// Upper-casing the stored value turns a correct password into WrongCredentials, so the stored
// digest is compared in its exact letter case.
TEST_F(SignInTest, a_digest_stored_in_upper_case_never_matches) {
    run_sql(db_.get(), "UPDATE qtx_shop_member SET passwd = UPPER(passwd) WHERE shopid = '" +
                           shop_->shopid + "'");
    EXPECT_EQ(attempt(shop_->user, "秘密pw"), SignInOutcome::WrongCredentials);
}

// With no connection, sign_in connects on its own and leaves the new connection in the session.
TEST_F(SignInTest, without_a_connection_it_connects_again_first) {
    session_.payments_db = nullptr;
    EXPECT_EQ(attempt(shop_->user, "秘密pw"), SignInOutcome::Success);
    ASSERT_NE(session_.payments_db, nullptr);
}

TEST_F(SignInTest, an_unreachable_server_says_so_instead_of_wrong_credentials) {
    session_.payments_db = nullptr;
    // Port 1 has nothing listening, so the new connection fails. The outcome must say so, and the
    // session must not keep a connection.
    DeploySettings unreachable = load_deploy_settings();
    unreachable.db_port = 1;
    EXPECT_EQ(sign_in(session_, unreachable, shop_->user, "秘密pw"),
              SignInOutcome::ServerUnreachable);
    EXPECT_EQ(session_.payments_db, nullptr);
}

TEST_F(SignInTest, a_refused_account_query_is_a_server_failure_not_wrong_credentials) {
    // An account that may connect but not read the shop accounts.
    const std::string account = unique_id("nosel");
    // The account may read only qtx_shop_tools, so it can connect but its query of the shop
    // accounts is refused.
    run_admin_sql("CREATE USER '" + account + "'@'%' IDENTIFIED BY 'pw'; GRANT SELECT ON " +
                  "xinghe.qtx_shop_tools TO '" + account + "'@'%'");
    const DeploySettings settings = load_deploy_settings();
    DbConnectionOwner limited(db_connect(settings.db_host, account, "pw", "xinghe",
                                         settings.db_port));
    ASSERT_NE(limited, nullptr);
    session_.payments_db = lend(limited.get());
    const SignInOutcome outcome = attempt(shop_->user, "秘密pw");
    // The outcome is kept before cleanup: the limited connection is closed before its account is
    // dropped, and the check runs last.
    limited.reset();
    run_admin_sql("DROP USER '" + account + "'@'%'");
    EXPECT_EQ(outcome, SignInOutcome::ServerUnreachable);
}

}  // namespace
