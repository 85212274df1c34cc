/*
 * Keeps a single frameless prompt window for sign-in messages. show_text creates it when none is
 * open; otherwise it replaces the text of the open one and brings it to the front. The file-scope
 * pointer is the only record of the window. The destructor clears that pointer, so after 确定 closes
 * and deletes the window, the next message builds a new one.
 */
#include "login/message_window.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>

#include "chrome/window_drag.h"

namespace {

// Set by show_text and reset by the destructor; nullptr means no message window exists.
MessageWindow* open_window = nullptr;

}  // namespace

MessageWindow::MessageWindow() : QWidget(nullptr, Qt::Window | Qt::FramelessWindowHint) {
    // Closing deletes the window, which in turn clears open_window.
    setAttribute(Qt::WA_DeleteOnClose);
    setObjectName(QStringLiteral("MessageWindow"));
    setWindowTitle(QStringLiteral("系统提示 - 星河"));
    setFixedSize(375, 240);
    move(50, 50);

    auto* panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("外形框_底面"));
    panel->setGeometry(0, 0, 376, 240);
    panel->setStyleSheet(
        QStringLiteral("#外形框_底面 { background: #ffffff; border: 1px solid #2d8cf0; }"));

    auto* title_bar = new QLabel(this);
    title_bar->setObjectName(QStringLiteral("图片框_标题栏"));
    title_bar->setGeometry(1, 1, 648, 30);
    title_bar->setStyleSheet(QStringLiteral("background: #2d8cf0;"));

    auto* title = new QLabel(QStringLiteral("信息提示"), title_bar);
    title->setObjectName(QStringLiteral("透明标签_标题"));
    title->setGeometry(10, 5, 168, 20);
    title->setStyleSheet(QStringLiteral("color: #ffffff; background: transparent;"));

    message_ = new QLabel(QStringLiteral("\n"), this);
    message_->setObjectName(QStringLiteral("标签2"));
    message_->setGeometry(26, 56, 318, 105);
    message_->setWordWrap(true);
    message_->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    auto* button_frame = new QLabel(this);
    button_frame->setObjectName(QStringLiteral("图片框_1"));
    button_frame->setGeometry(242, 182, 90, 32);

    auto* ok = new QPushButton(QStringLiteral("确定"), button_frame);
    ok->setObjectName(QStringLiteral("按钮_是"));
    ok->setGeometry(2, 2, 86, 28);
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QWidget::close);
    // The window draws its own title bar; dragging anywhere moves it.
    new WindowDrag(this, this);
}

MessageWindow::~MessageWindow() {
    if (open_window == this) {
        open_window = nullptr;
    }
}

MessageWindow* MessageWindow::show_text(const QString& text) {
    if (!open_window) {
        open_window = new MessageWindow;
    }
    // A reused window shows only the new text; the previous message is replaced.
    open_window->message_->setText(text);
    open_window->show();
    // When the window is reused, raise and activateWindow bring it back in front of the login
    // screen.
    open_window->raise();
    open_window->activateWindow();
    return open_window;
}

MessageWindow* MessageWindow::current() {
    return open_window;
}

QString MessageWindow::text() const {
    return message_->text();
}
