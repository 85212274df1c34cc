// Signs in to the demo shop through the real windows and saves a picture of
// the login window, each page of the main window after its query, and the
// fee-rate and refund-password windows (scripts/screenshots, under Xvfb).
//
//   xinghe_screenshots --user USER --password PASSWORD --out FOLDER
#include <QAbstractButton>
#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMessageBox>
#include <QPixmap>
#include <QTest>
#include <QTimer>
#include <cstdio>

#include "bills/fee_rate_window.h"
#include "core/deploy_settings.h"
#include "core/program.h"
#include "login/login_window.h"
#include "shell/enter_main_window.h"
#include "shell/main_window.h"
#include "staff/refund_password_window.h"

namespace {

QString out_folder;
int failures = 0;

void save(QWidget* window, const char* name) {
    QTest::qWait(400);
    // 256 colours: the pictures go into the repository.
    QImage image =
        window->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QString path =
        out_folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "screenshots: %s not written\n", qPrintable(path));
        ++failures;
    }
}

template <typename Widget>
Widget* child(QWidget* parent, const char* name) {
    Widget* widget = parent->findChild<Widget*>(QString::fromUtf8(name));
    if (!widget) {
        std::fprintf(stderr, "screenshots: no control %s\n", name);
        ++failures;
    }
    return widget;
}

void click(QWidget* parent, const char* name) {
    if (auto* button = child<QAbstractButton>(parent, name)) {
        button->click();
    }
}

// The start box of a page set to 30 days back, so the query shows the demo
// shop's month.
void month_back(QWidget* parent, const char* start_box) {
    if (auto* box = child<QLineEdit>(parent, start_box)) {
        box->setText(QDateTime::currentDateTime().addDays(-30).toString(
            QStringLiteral("yyyy-MM-dd 00:00:00")));
    }
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QString user;
    QString password;
    for (int i = 1; i + 1 < argc; i += 2) {
        const QString flag = QString::fromLocal8Bit(argv[i]);
        const QString value = QString::fromLocal8Bit(argv[i + 1]);
        if (flag == QStringLiteral("--user")) {
            user = value;
        } else if (flag == QStringLiteral("--password")) {
            password = value;
        } else if (flag == QStringLiteral("--out")) {
            out_folder = value;
        }
    }
    if (user.isEmpty() || out_folder.isEmpty()) {
        std::fprintf(stderr, "usage: xinghe_screenshots --user U --password P --out FOLDER\n");
        return 2;
    }
    QDir().mkpath(out_folder);
    register_exit_cleanup();
    use_deploy_settings(load_deploy_settings());

    auto* login = new LoginWindow;
    QObject::connect(login, &LoginWindow::signed_in, [] { enter_main_window(); });
    login->show();
    QTest::qWait(500);
    if (auto* box = child<QLineEdit>(login, "user")) {
        box->setText(user);
    }
    if (auto* box = child<QLineEdit>(login, "passwd")) {
        box->setText(password);
    }
    save(login, "login");
    click(login, "图形按钮2");

    MainWindow* main = nullptr;
    for (int waited = 0; waited < 30000 && !main; waited += 100) {
        QTest::qWait(100);
        for (QWidget* window : QApplication::topLevelWidgets()) {
            if (auto* found = qobject_cast<MainWindow*>(window); found && found->isVisible()) {
                main = found;
            }
        }
    }
    if (!main) {
        std::fprintf(stderr, "screenshots: the sign-in did not reach the main window\n");
        return 1;
    }

    // A message in the way of a picture means the demo did not work out:
    // say what it was and go on without waiting for a click.
    QTimer message_watch;
    QObject::connect(&message_watch, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            std::fprintf(stderr, "screenshots: message \"%s\"\n", qPrintable(box->text()));
            ++failures;
            box->reject();
        }
    });
    message_watch.start(500);
    click(main, "单选框3");  // all channels

    struct Page {
        const char* start_box;
        const char* query_button;
        const char* picture;
    };
    const Page pages[] = {
        {"开始时间框", "按钮19", "bills"},
        {nullptr, nullptr, "staff"},
        {"卡券开始框", "卡券查询", "coupon-records"},
        {"开始时间框2", "券码查询", "coupon-stats"},
    };
    for (int i = 0; i < 4; ++i) {
        main->show_page(i);
        if (pages[i].start_box) {
            month_back(main, pages[i].start_box);
            click(main, pages[i].query_button);
            QTest::qWait(3000);  // the query runs behind the wait dialog
        }
        save(main, pages[i].picture);
    }
    main->show_page(0);

    auto* fee_rates = new FeeRateWindow(main);
    fee_rates->show();
    save(fee_rates, "fee-rates");
    fee_rates->close();
    auto* refund_password = new RefundPasswordWindow(main);
    refund_password->show();
    save(refund_password, "refund-password");
    refund_password->close();

    std::fflush(stderr);
    return failures == 0 ? 0 : 1;
}
