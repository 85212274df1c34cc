/*
 * Builds a signed-in test. The fixture's own connection creates the shop, while the session gets a
 * second connection, and the main window is built only on first request.
 */
#include "support/signed_in_window.h"

#include "core/deploy_settings.h"
#include "core/session.h"
#include "db/db_accounts.h"
#include "shell/enter_main_window.h"
#include "shell/main_window.h"
#include "support/test_database.h"

void SignedInTest::SetUp() {
    clear_session();
    db_ = connect_payments_db();
    ASSERT_NE(db_, nullptr);
    shop_ = std::make_unique<TestShop>(db_.get());
    // The window closes the session's connection when it goes: give it one
    // of its own.
    DbConnectionOwner session_db = open_payments_db(load_deploy_settings());
    ASSERT_NE(session_db, nullptr);
    sign_in_session(*shop_, std::move(session_db));
}

void SignedInTest::TearDown() {
    // The window goes before the session is cleared, and the shop last, so its rows are deleted
    // while db_ is still open.
    delete window_;
    window_ = nullptr;
    clear_session();
    shop_.reset();
}

MainWindow* SignedInTest::main_window() {
    if (!window_) {
        window_ = enter_main_window();
    }
    return window_;
}

QWidget* main_window_control(MainWindow* window, const QString& name) {
    return window->findChild<QWidget*>(name);
}
