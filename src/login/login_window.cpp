/*
 * Builds and drives the frameless login window: the constructor lays out the picture-based
 * widgets, then runs the deployment check, the database connection and the version check before
 * the user types anything. Slow work (connecting, checking the version, signing in) goes through
 * run_busy_work on a copy of the session, and what it stored is copied back on this thread
 * afterwards. The two line edits hold their placeholder as real text, which the focus filter swaps
 * in and out. A sign-in that succeeds emits signed_in and closes the window.
 */
#include "login/login_window.h"

#include <QEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include "chrome/busy_work.h"
#include "chrome/drop_shadow.h"
#include "chrome/picture_button.h"
#include "chrome/prompts.h"
#include "chrome/window_drag.h"
#include "core/deploy_check.h"
#include "core/deploy_settings.h"
#include "core/program.h"
#include "core/run_directory.h"
#include "core/session.h"
#include "login/login_artwork_view.h"
#include "login/message_window.h"
#include "login/remembered_credentials.h"
#include "login/sign_in.h"
#include "update/version_check.h"

namespace {

// The window's words for an attempt that did not sign in.
QString sign_in_text(SignInOutcome outcome) {
    // Success falls through to empty text; try_sign_in asks for words only after a failed outcome.
    switch (outcome) {
        case SignInOutcome::Success:
            break;
        case SignInOutcome::MissingUser:
            return QStringLiteral("错误！请输入用户名");
        case SignInOutcome::MissingPassword:
            return QStringLiteral("错误！请输入密码");
        case SignInOutcome::WrongCredentials:
            return QStringLiteral("用户名或密码错误");
        case SignInOutcome::ServerUnreachable:
            return QStringLiteral("服务器连接异常！");
    }
    return {};
}

// These are real box text, not Qt placeholder text: the focus handlers clear and restore them, and
// comparing against these constants is how a box is recognised as untouched.
const QString kUserPlaceholder = QStringLiteral("请输入账号");
const QString kPasswdPlaceholder = QStringLiteral("请输入密码");

// White while the box has focus, light grey otherwise; the focus handlers switch it together with
// field_frame so box and frame change look at the same time.
QString box_style(bool focused) {
    return focused ? QStringLiteral("QLineEdit { background: rgb(255, 255, 255); border: none; }")
                   : QStringLiteral("QLineEdit { background: rgb(241, 245, 249); border: none; }");
}

QLabel* transparent_label(const QString& name, const QString& text, QRect place, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setGeometry(place);
    // Mouse events pass through the label, so a press on it reaches the window and WindowDrag can
    // still move it.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    label->setStyleSheet(QStringLiteral("background: transparent; color: #ffffff;"));
    return label;
}

}  // namespace

LoginWindow::LoginWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("LoginWindow"));
    // Closing deletes the window; after a successful sign-in, close() ends it for good.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QString());
    setFixedSize(960, 540);
    move(50, 50);
    // build must run first: start_up fills and focuses the boxes and sets the remember button's
    // pictures, all of which are created there.
    build();
    // No system frame: dragging the background moves the window.
    new WindowDrag(this, this);
    start_up();
}

void LoginWindow::build() {
    // Pictures are rendered for the screen's device pixel ratio (for example 2.0 on a high-density
    // display) so they stay sharp.
    const qreal ratio = devicePixelRatioF();

    auto* background = new QLabel(this);
    background->setObjectName(QStringLiteral("图片框1"));
    background->setGeometry(0, 0, 960, 540);
    background->setPixmap(login_background(ratio));

    auto* title = transparent_label(QStringLiteral("透明标签1"),
                                    QStringLiteral("星河 - 财务端登录"), {24, 16, 176, 24}, this);
    QFont title_font = title->font();
    title_font.setPixelSize(16);
    title->setFont(title_font);

    user_frame_ = new QLabel(this);
    user_frame_->setObjectName(QStringLiteral("图片框2"));
    user_frame_->setGeometry(370, 203, 220, 35);
    user_frame_->setPixmap(field_frame(false, ratio));
    // The line edit is a child of its frame picture, so its geometry (20, 2) is relative to the
    // frame; it starts with the placeholder as its text.
    user_ = new QLineEdit(kUserPlaceholder, user_frame_);
    user_->setObjectName(QStringLiteral("user"));
    user_->setGeometry(20, 2, 180, 26);
    user_->setStyleSheet(box_style(false));
    // Focus changes on the box reach eventFilter, which swaps the placeholder text and the frame
    // look.
    user_->installEventFilter(this);

    passwd_frame_ = new QLabel(this);
    passwd_frame_->setObjectName(QStringLiteral("图片框3"));
    passwd_frame_->setGeometry(370, 291, 220, 35);
    passwd_frame_->setPixmap(field_frame(false, ratio));
    passwd_ = new QLineEdit(kPasswdPlaceholder, passwd_frame_);
    passwd_->setObjectName(QStringLiteral("passwd"));
    passwd_->setGeometry(20, 2, 180, 26);
    passwd_->setStyleSheet(box_style(false));
    passwd_->installEventFilter(this);
    // Pressing Enter in the password box signs in; pressing Enter in the user box does not.
    connect(passwd_, &QLineEdit::returnPressed, this, &LoginWindow::try_sign_in);

    remember_ = new PictureButton(this);
    remember_->setObjectName(QStringLiteral("图形按钮1"));
    // Its pictures are set by show_remember_look once start_up has read Conf.ini.
    remember_->setGeometry(366, 335, 120, 30);
    connect(remember_, &PictureButton::clicked, this, &LoginWindow::toggle_remember_clicked);

    auto* sign_in_button = new PictureButton(this);
    sign_in_button->setObjectName(QStringLiteral("图形按钮2"));
    sign_in_button->setGeometry(371, 371, 220, 40);
    sign_in_button->set_pictures(sign_in_bar(false, ratio), sign_in_bar(true, ratio));
    connect(sign_in_button, &PictureButton::clicked, this, &LoginWindow::try_sign_in);

    auto* close_button = new PictureButton(this);
    close_button->setObjectName(QStringLiteral("图形按钮3"));
    close_button->setGeometry(910, 5, 40, 40);
    close_button->set_pictures(close_glyph(false, ratio), close_glyph(true, ratio));
    connect(close_button, &PictureButton::clicked, this, [] { end_program(); });

    const QString version = QStringLiteral(XINGHE_VERSION);
    transparent_label(QStringLiteral("版本号"), version, {568, 440, 104, 32}, this);
    // show_unencrypted_channel finds this label by its object name, so renaming it would silently
    // stop that update.
    transparent_label(QStringLiteral("透明标签2"),
                      QStringLiteral("程序版本号：V%1\n\nSSL加密通道通讯正常！").arg(version),
                      {416, 448, 160, 56}, this);
}

void LoginWindow::start_up() {
    // Before anything else: without its servers the program would hand over
    // to the updater at every start without a word.
    const std::string missing = deployment_refusal_message(deploy_settings(), run_directory());
    if (!missing.empty()) {
        prompts().message(this, QString::fromStdString(missing), QStringLiteral("错误"),
                          QMessageBox::Warning);
        end_program();
    }

    attach_shadow(this);

    // Loading also stores Conf.ini's UID flag in the session.
    RememberedCredentials remembered = load_remembered_credentials(session());
    show_remember_look(remembered.remember);
    if (remembered.remember) {
        user_->setText(QString::fromStdString(remembered.user));
        passwd_->setText(QString::fromStdString(remembered.password));
        // The loaded text is a real password rather than the placeholder, so it is masked at once
        // instead of on first focus.
        passwd_->setEchoMode(QLineEdit::Password);
    }

    // On a worker: a server that does not answer must not freeze the window.
    Session opened = session();
    bool connected = false;
    DbTlsRefusal refusal = DbTlsRefusal::none;
    run_busy_work(this, QStringLiteral("正在连接服务器..."),
                  [&] { connected = connect_payments_db(opened, deploy_settings(), &refusal); });
    session().payments_db = opened.payments_db;
    if (!connected) {
        // An empty text means the failure was not a TLS refusal, and the generic server message is
        // shown instead.
        const std::string why = tls_refusal_message(refusal, deploy_settings());
        prompts().message(
            this, why.empty() ? QStringLiteral("服务器连接异常！") : QString::fromStdString(why),
            QStringLiteral("错误"), QMessageBox::Warning);
    } else if (!db_encrypted(opened.payments_db.get())) {
        // The server was reached without encryption, so the channel line replaces its "SSL normal"
        // wording.
        show_unencrypted_channel();
    }

    // The first callback reports a message from the check; the second fetches the published
    // version from the given address and returns it as text.
    run_version_check(
        [this](const std::string& message) {
            prompts().message(this, QString::fromStdString(message), QStringLiteral("错误"),
                              QMessageBox::Warning);
        },
        [this](const std::string& url) {
            // On a worker: an update server that does not answer must not
            // freeze the window either.
            std::string published;
            run_busy_work(this, QStringLiteral("正在检查版本..."),
                          [&] { published = fetch_published_version(url); });
            return published;
        });

    // Taking focus fires the filter's focus-in for the user box, which clears the placeholder if
    // it is still there.
    user_->setFocus();
}

void LoginWindow::show_unencrypted_channel() {
    if (auto* channel = findChild<QLabel*>(QStringLiteral("透明标签2"))) {
        channel->setText(QStringLiteral("程序版本号：V%1\n\n数据库连接未加密！")
                             .arg(QStringLiteral(XINGHE_VERSION)));
    }
}

void LoginWindow::show_remember_look(bool on) {
    // try_sign_in reads remembering_ to decide whether to write the credentials after a success.
    remembering_ = on;
    const qreal ratio = devicePixelRatioF();
    // The normal picture shows the state, the hover picture the other one.
    remember_->set_pictures(remember_picture(on, ratio), remember_picture(!on, ratio));
    remember_->setProperty("look", on ? QStringLiteral("on") : QStringLiteral("off"));
}

void LoginWindow::toggle_remember_clicked() {
    const RememberToggle toggle = toggle_remember(session());
    // When Conf.ini could not be written, toggle.remembering holds the old state, so the button
    // keeps its look and the user is told.
    show_remember_look(toggle.remembering);
    if (!toggle.saved) {
        show_message(this, QString::fromStdString(settings_not_saved_message(conf_ini_path())));
    }
}

void LoginWindow::try_sign_in() {
    if (signing_in_) {
        return;
    }
    signing_in_ = true;
    // Both texts are read here on the window's thread before the worker starts, so the worker does
    // not touch the widgets.
    const std::string user = user_->text().toStdString();
    const std::string password = passwd_->text().toStdString();
    // On a worker with a copy of the session; what the attempt stored (the
    // shop, a new connection) is taken over afterwards on this thread.
    Session attempt = session();
    SignInOutcome outcome = SignInOutcome::ServerUnreachable;
    DbTlsRefusal refusal = DbTlsRefusal::none;
    run_busy_work(this, QStringLiteral("正在登录..."),
                  [&] { outcome = sign_in(attempt, deploy_settings(), user, password, &refusal); });
    // The whole copy is taken back, even on failure: the shop name and id, or a reconnect made
    // during the attempt, replace the old session.
    session() = attempt;
    if (outcome != SignInOutcome::Success) {
        // Cleared so the user can try again once the message is shown.
        signing_in_ = false;
        const std::string why = tls_refusal_message(refusal, deploy_settings());
        // A TLS refusal text takes precedence over the outcome's own words; for example,
        // ServerUnreachable with refusal host_name_mismatch shows the host-name message.
        MessageWindow::show_text(why.empty() ? sign_in_text(outcome) : QString::fromStdString(why));
        return;
    }
    if (remembering_ && !remember_credentials(user, password)) {
        // Signing in goes on; only the next start's prefilled boxes are lost.
        show_message(this, QString::fromStdString(settings_not_saved_message(conf_ini_path())));
    }
    // Stays set: there is one sign-in per run. Entering the main window
    // processes window messages, so this window is checked before it closes.
    QPointer<LoginWindow> self(this);
    // Handlers of signed_in may open the main window and process events, during which this window
    // can be deleted; self then becomes null and close is skipped.
    emit signed_in();
    if (self) {
        close();
    }
}

void LoginWindow::user_focus_changed(bool focused) {
    user_frame_->setPixmap(field_frame(focused, devicePixelRatioF()));
    user_->setStyleSheet(box_style(focused));
    // Example: focusing a box that reads 请输入账号 empties it, and leaving it empty puts the
    // placeholder back; any other text is left alone.
    if (focused && user_->text() == kUserPlaceholder) {
        user_->clear();
    } else if (!focused && user_->text().isEmpty()) {
        user_->setText(kUserPlaceholder);
    }
}

void LoginWindow::passwd_focus_changed(bool focused) {
    passwd_frame_->setPixmap(field_frame(focused, devicePixelRatioF()));
    passwd_->setStyleSheet(box_style(focused));
    if (focused) {
        // Masked as soon as the box has focus, so typed characters do not show.
        passwd_->setEchoMode(QLineEdit::Password);
        if (passwd_->text() == kPasswdPlaceholder) {
            passwd_->clear();
        }
        return;
    }
    if (passwd_->text() == kPasswdPlaceholder) {
        // Typed as the placeholder reads: cleared, and it stays masked.
        passwd_->clear();
    } else if (passwd_->text().isEmpty()) {
        passwd_->setText(kPasswdPlaceholder);
        // The placeholder is shown unmasked so that it reads as words rather than dots.
        passwd_->setEchoMode(QLineEdit::Normal);
    } else {
        passwd_->setEchoMode(QLineEdit::Password);
    }
}

bool LoginWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
        const bool focused = event->type() == QEvent::FocusIn;
        if (watched == user_) {
            user_focus_changed(focused);
        } else if (watched == passwd_) {
            passwd_focus_changed(focused);
        }
    }
    // The event is not consumed here: the base filter's result is returned, so the boxes still do
    // their own focus handling.
    return QWidget::eventFilter(watched, event);
}
