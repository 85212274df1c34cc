/*
 * Drives LoginWindow with Qt events against the test database and a test run directory. It covers
 * where the controls sit, Conf.ini's remember flag and scrambled credentials, the placeholder
 * texts of the two boxes, signing in to the main window, failure messages, an unreachable server,
 * repeated Enter presses and a slow update server. open loads the deployment's settings as the
 * program does and connects signed_in to enter_main_window. TearDown deletes the login, message
 * and main windows and clears the session, so each test starts alone.
 */
#include "login/login_window.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include "../update/test_web.h"
#include "chrome/picture_button.h"
#include "core/credentials.h"
#include "core/deploy_settings.h"
#include "core/program.h"
#include "core/run_directory.h"
#include "core/session.h"
#include "core/settings_file.h"
#include "core/task_pool.h"
#include "login/message_window.h"
#include "shell/enter_main_window.h"
#include "shell/main_window.h"
#include "support/scripted_prompts.h"
#include "support/test_database.h"
#include "support/test_run_directory.h"
#include "support/test_shop.h"

namespace {

// Sends the focus event straight to the box, so its placeholder handling runs whether or not the
// window is shown or active.
void focus(QWidget* box, bool in) {
    QFocusEvent event(in ? QEvent::FocusIn : QEvent::FocusOut, Qt::OtherFocusReason);
    QApplication::sendEvent(box, &event);
}

class LoginWindowTest : public testing::Test {
protected:
    // The session is cleared first so that nothing leaks in from another test; the fixture's own
    // connection creates a shop whose password is pass1234.
    void SetUp() override {
        clear_session();
        fixture_db_ = connect_payments_db();
        ASSERT_NE(fixture_db_, nullptr);
        shop_ = std::make_unique<TestShop>(fixture_db_.get(), "pass1234");
    }
    void TearDown() override {
        // window_ is a QPointer, so data() is null once the window has gone after a sign-in, and
        // the delete then does nothing.
        delete window_.data();
        if (MessageWindow* message = MessageWindow::current()) {
            delete message;
        }
        // Loops until no MainWindow is left among the top-level widgets.
        while (MainWindow* main = main_window()) {
            delete main;
        }
        session().payments_db.reset();
        clear_session();
    }

    LoginWindow* open(bool show = true) {
        // As the program does at its start.
        use_deploy_settings(load_deploy_settings());
        window_ = new LoginWindow;
        QObject::connect(window_, &LoginWindow::signed_in, [] { enter_main_window(); });
        if (show) {
            window_->show();
        }
        return window_;
    }
    QLineEdit* user() { return window_->findChild<QLineEdit*>("user"); }
    QLineEdit* passwd() { return window_->findChild<QLineEdit*>("passwd"); }
    PictureButton* button(const char* name) { return window_->findChild<PictureButton*>(name); }
    // Acts like a clerk: focusing in clears a placeholder before the text is set, focusing out of
    // user keeps the name, and Return in the password box starts the sign-in.
    void type_and_sign_in(const QString& name, const QString& password) {
        focus(user(), true);
        user()->setText(name);
        focus(user(), false);
        focus(passwd(), true);
        passwd()->setText(password);
        QTest::keyClick(passwd(), Qt::Key_Return);
    }
    // Returns the first MainWindow among the top-level widgets, or null if there is none.
    MainWindow* main_window() {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* main = qobject_cast<MainWindow*>(widget)) {
                return main;
            }
        }
        return nullptr;
    }

    TestRunDirectory run_dir_;
    ScriptedPrompts prompts_;
    DbConnectionOwner fixture_db_;
    std::unique_ptr<TestShop> shop_;
    // Becomes null when the window is deleted, which is how the tests tell that a sign-in closed
    // it.
    QPointer<LoginWindow> window_;
};

TEST_F(LoginWindowTest, has_its_controls_at_their_places) {
    open();
    EXPECT_EQ(window_->size(), QSize(960, 540));
    EXPECT_EQ(window_->pos(), QPoint(50, 50));
    EXPECT_TRUE(window_->windowFlags() & Qt::FramelessWindowHint);
    const struct {
        const char* name;
        QRect place;
    } controls[] = {
        {"图片框1", {0, 0, 960, 540}},      {"透明标签1", {24, 16, 176, 24}},
        {"图片框2", {370, 203, 220, 35}},   {"user", {20, 2, 180, 26}},
        {"图片框3", {370, 291, 220, 35}},   {"passwd", {20, 2, 180, 26}},
        {"图形按钮1", {366, 335, 120, 30}}, {"图形按钮2", {371, 371, 220, 40}},
        {"图形按钮3", {910, 5, 40, 40}},    {"版本号", {568, 440, 104, 32}},
        {"透明标签2", {416, 448, 160, 56}},
    };
    // Positions are relative to each control's parent, which is why user and passwd have the same
    // small offsets.
    for (const auto& control : controls) {
        QWidget* widget = window_->findChild<QWidget*>(QString::fromUtf8(control.name));
        ASSERT_NE(widget, nullptr) << control.name;
        EXPECT_EQ(widget->geometry(), control.place) << control.name;
    }
}

TEST_F(LoginWindowTest, a_first_start_creates_conf_ini_and_remembers) {
    open();
    // A missing Conf.ini is created with an empty UID, which means remembering is on and the
    // toggle's look is on.
    EXPECT_EQ(run_dir_.read("Conf.ini"), "[Conf]\r\nUID=\r\n");
    EXPECT_EQ(button("图形按钮1")->property("look").toString(), "on");
    // Unscrambling the missing stored texts gives empty text, not the placeholders.
    EXPECT_EQ(user()->text(), "");
    EXPECT_EQ(passwd()->text(), "");
    EXPECT_EQ(session().uid_flag, "");
}

TEST_F(LoginWindowTest, a_start_with_uid_1_keeps_the_placeholders) {
    // UID=1 turns remembering off. The stored user is then not shown, and both boxes show their
    // placeholders, the password unmasked so its placeholder can be read.
    run_dir_.write("Conf.ini",
                   "[Conf]\r\nUID=1\r\nuser=" + scramble("someone", kCredentialKey) + "\r\n");
    open(false);
    EXPECT_EQ(button("图形按钮1")->property("look").toString(), "off");
    EXPECT_EQ(user()->text(), "请输入账号");
    EXPECT_EQ(passwd()->text(), "请输入密码");
    EXPECT_EQ(passwd()->echoMode(), QLineEdit::Normal);
}

TEST_F(LoginWindowTest, placeholders_clear_on_focus_and_return_when_left_empty) {
    run_dir_.write("Conf.ini", "[Conf]\r\nUID=1\r\n");
    open();
    focus(user(), true);
    EXPECT_EQ(user()->text(), "");
    // The style sheet switches between the editing colour and the placeholder colour.
    EXPECT_EQ(user()->styleSheet().contains("255, 255, 255"), true);
    focus(user(), false);
    EXPECT_EQ(user()->text(), "请输入账号");
    EXPECT_EQ(user()->styleSheet().contains("241, 245, 249"), true);

    focus(passwd(), true);
    EXPECT_EQ(passwd()->text(), "");
    EXPECT_EQ(passwd()->echoMode(), QLineEdit::Password);
    focus(passwd(), false);
    EXPECT_EQ(passwd()->text(), "请输入密码");
    EXPECT_EQ(passwd()->echoMode(), QLineEdit::Normal);

    // Typed text survives focusing out and stays masked.
    focus(passwd(), true);
    passwd()->setText("abc");
    focus(passwd(), false);
    EXPECT_EQ(passwd()->text(), "abc");
    EXPECT_EQ(passwd()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginWindowTest, a_password_typed_as_the_placeholder_is_cleared_and_stays_masked) {
    run_dir_.write("Conf.ini", "[Conf]\r\nUID=1\r\n");
    open();
    focus(passwd(), true);
    // Text equal to the placeholder counts as empty: it is cleared on focus out instead of being
    // kept as a password.
    passwd()->setText("请输入密码");
    focus(passwd(), false);
    EXPECT_EQ(passwd()->text(), "");
    EXPECT_EQ(passwd()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginWindowTest, the_toggle_clicked_twice_returns_to_its_first_state) {
    open();
    // Each click flips UID in Conf.ini between 1 and empty, and the toggle's look between off and
    // on.
    QTest::mouseClick(button("图形按钮1"), Qt::LeftButton);
    EXPECT_EQ(button("图形按钮1")->property("look").toString(), "off");
    EXPECT_EQ(read_setting(run_dir_.file("Conf.ini"), "Conf", "UID"), "1");
    QTest::mouseClick(button("图形按钮1"), Qt::LeftButton);
    EXPECT_EQ(button("图形按钮1")->property("look").toString(), "on");
    EXPECT_EQ(read_setting(run_dir_.file("Conf.ini"), "Conf", "UID"), "");
}

TEST_F(LoginWindowTest, signing_in_opens_the_main_window_and_remembers_the_credentials) {
    open();
    type_and_sign_in(QString::fromStdString(shop_->user), "pass1234");
    // One round of events lets the login window go, which the QPointer shows as null.
    QApplication::processEvents();
    EXPECT_TRUE(window_.isNull()) << "the login window stays after a sign-in";
    MainWindow* main = main_window();
    ASSERT_NE(main, nullptr);
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(session().shopid, shop_->shopid);
    EXPECT_EQ(session().shopname, "测试门店");
    EXPECT_EQ(MessageWindow::current(), nullptr);

    const std::string conf = run_dir_.file("Conf.ini");
    // Credentials are stored scrambled with kCredentialKey, so the expected plain text is
    // scrambled the same way for the comparison.
    EXPECT_EQ(read_setting(conf, "Conf", "user"), scramble(shop_->user, kCredentialKey));
    EXPECT_EQ(read_setting(conf, "Conf", "Passwd"), scramble("pass1234", kCredentialKey));

    // The next start fills both boxes, the password masked.
    delete main;
    // The session is cleared between the two windows, so the second open sees only what Conf.ini
    // holds.
    clear_session();
    open();
    EXPECT_EQ(user()->text().toStdString(), shop_->user);
    EXPECT_EQ(passwd()->text(), "pass1234");
    EXPECT_EQ(passwd()->echoMode(), QLineEdit::Password);
}

TEST_F(LoginWindowTest, with_remember_off_conf_ini_is_left_alone) {
    run_dir_.write("Conf.ini", "[Conf]\r\nUID=1\r\n");
    open();
    type_and_sign_in(QString::fromStdString(shop_->user), "pass1234");
    QApplication::processEvents();
    EXPECT_NE(main_window(), nullptr);
    // Conf.ini keeps its exact earlier bytes: no user or Passwd is written.
    EXPECT_EQ(run_dir_.read("Conf.ini"), "[Conf]\r\nUID=1\r\n");
}

TEST_F(LoginWindowTest, a_failed_sign_in_shows_its_message_and_keeps_the_boxes) {
    open();
    type_and_sign_in(QString::fromStdString(shop_->user), "wrong");
    ASSERT_NE(MessageWindow::current(), nullptr);
    EXPECT_EQ(MessageWindow::current()->text(), "用户名或密码错误");
    EXPECT_FALSE(window_.isNull());
    // The failed password stays in the box to be corrected.
    EXPECT_EQ(passwd()->text(), "wrong");

    // A second message reuses the open message window.
    MessageWindow* first = MessageWindow::current();
    focus(user(), true);
    user()->setText("");
    // An empty user name and a click on 图形按钮2 produce a second message.
    QTest::mouseClick(button("图形按钮2"), Qt::LeftButton);
    EXPECT_EQ(MessageWindow::current(), first);
    EXPECT_EQ(first->text(), "错误！请输入用户名");
}

TEST_F(LoginWindowTest, an_unreachable_server_is_reported_and_sign_in_tries_again) {
    // The deployment points at port 1 only while the window opens, so the connection at start-up
    // fails and is reported once through prompts.
    const std::string port = getenv("XINGHE_DB_PORT");
    setenv("XINGHE_DB_PORT", "1", 1);
    open();
    setenv("XINGHE_DB_PORT", port.c_str(), 1);
    // The server answers again where the deployment says it is.
    use_deploy_settings(load_deploy_settings());
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_EQ(prompts_.messages[0].text, "服务器连接异常！");
    EXPECT_EQ(prompts_.messages[0].caption, "错误");
    EXPECT_EQ(prompts_.messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(session().payments_db, nullptr);

    type_and_sign_in(QString::fromStdString(shop_->user), "pass1234");
    QApplication::processEvents();
    // The sign-in opens a connection of its own instead of relying on the one the start-up failed
    // to make.
    EXPECT_NE(session().payments_db, nullptr);
    EXPECT_NE(main_window(), nullptr);
}

TEST_F(LoginWindowTest, a_second_enter_while_signing_in_opens_no_second_main_window) {
    open();
    // The pool's start processes window messages while it waits for its
    // workers; a stopped pool makes it do so during this sign-in.
    task_pool().stop(TaskPool::kStopDropQueued, 5000);
    focus(user(), true);
    user()->setText(QString::fromStdString(shop_->user));
    focus(passwd(), true);
    passwd()->setText(QStringLiteral("pass1234"));
    // An impatient clerk: Enter twice, then a click on 立即登录.
    for (int i = 0; i < 2; ++i) {
        // Posted, not sent, so the events wait in the queue and are delivered while the first
        // sign-in is processing messages.
        QCoreApplication::postEvent(
            passwd(), new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
    }
    QCoreApplication::postEvent(
        button("图形按钮2"), new QMouseEvent(QEvent::MouseButtonPress, QPointF(5, 5), QPointF(5, 5),
                                             Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    QCoreApplication::postEvent(
        button("图形按钮2"),
        new QMouseEvent(QEvent::MouseButtonRelease, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier));
    // Two rounds deliver the posted presses and whatever they post in turn.
    QApplication::processEvents();
    QApplication::processEvents();
    int main_windows = 0;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        main_windows += qobject_cast<MainWindow*>(widget) != nullptr;
    }
    // Exactly one main window: the later Enter and click, arriving during the sign-in, must not
    // start a second one.
    EXPECT_EQ(main_windows, 1);
    EXPECT_EQ(task_pool().state(), TaskPool::kRunning);
    EXPECT_EQ(MessageWindow::current(), nullptr);
    // Flushes the pending deferred deletes, so a login window scheduled for deletion is gone
    // before the check.
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(window_.isNull()) << "the login window stays after the sign-in";
}

TEST_F(LoginWindowTest, a_sign_in_while_the_server_stays_unreachable_says_so) {
    const std::string port = getenv("XINGHE_DB_PORT");
    setenv("XINGHE_DB_PORT", "1", 1);
    open();
    type_and_sign_in(QString::fromStdString(shop_->user), "pass1234");
    setenv("XINGHE_DB_PORT", port.c_str(), 1);
    use_deploy_settings(load_deploy_settings());
    ASSERT_NE(MessageWindow::current(), nullptr);
    EXPECT_EQ(MessageWindow::current()->text(), "服务器连接异常！");
}

TEST_F(LoginWindowTest, a_slow_update_server_does_not_hold_the_window) {
    // The published version is the installed one, served after 1.5 s.
    WebFolder web;
    // The published version equals the installed one from version.json, so the check finds nothing
    // to update and shows no message.
    web.write("app/riraz_version.txt",
              "{\"version\":\"" + read_setting(run_file("version.json"), "system", "version") +
                  "\"}");
    DeploySettings settings = load_deploy_settings();
    // update_host points at the test web host's slow path for this folder.
    settings.update_host = test_web_host() + "/test/slow/1500/" + web.name();
    use_deploy_settings(settings);
    QElapsedTimer since_tick;
    qint64 longest_gap = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout,
                     [&] { longest_gap = std::max(longest_gap, since_tick.restart()); });
    since_tick.start();
    ticker.start(10);
    QElapsedTimer took;
    took.start();
    window_ = new LoginWindow;
    // At least 1400 ms shows that the constructor waited for the version answer, leaving 100 ms of
    // slack for timing.
    EXPECT_GE(took.elapsed(), 1400) << "the version was fetched";
    // One more tick, which a window thread held until now would come late with.
    QTest::qWait(50);
    ticker.stop();
    // Under 200 ms means the timer kept firing throughout the wait, so the event loop kept
    // turning.
    EXPECT_LT(longest_gap, 200) << "the window thread kept its timers running";
    EXPECT_TRUE(prompts_.messages.empty());
}

}  // namespace
