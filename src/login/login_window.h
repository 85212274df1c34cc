#pragma once

#include <QWidget>

class QLabel;
class QLineEdit;
class PictureButton;

// The first window: the shop account's user name and password. Its creation
// runs the start-up (shadow, remembered credentials, the database
// connection, the version check). A successful sign-in emits signed_in once
// and closes the window for good.
class LoginWindow : public QWidget {
    Q_OBJECT
public:
    explicit LoginWindow(QWidget* parent = nullptr);

signals:
    void signed_in();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void build();
    void start_up();
    void try_sign_in();
    void toggle_remember_clicked();
    void show_remember_look(bool on);
    // The channel line under the version says so when the server was
    // reached in clear.
    void show_unencrypted_channel();
    void user_focus_changed(bool focused);
    void passwd_focus_changed(bool focused);

    QLabel* user_frame_ = nullptr;
    QLabel* passwd_frame_ = nullptr;
    QLineEdit* user_ = nullptr;
    QLineEdit* passwd_ = nullptr;
    PictureButton* remember_ = nullptr;
    bool remembering_ = true;
    // A sign-in is running or has succeeded: a second click or Enter does
    // nothing (entering the main window processes window messages).
    bool signing_in_ = false;
};
