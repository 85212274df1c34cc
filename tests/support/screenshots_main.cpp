// Signs in to the demo shop through the real windows and saves a picture of
// every window the program shows: the login window, each page of the main
// window after its query (also with the window made larger), the find box,
// the menus and pickers of the time boxes, the coupon breakdown, the
// summary and its print preview, the print, save and message dialogs, the
// order lookup, and the fee-rate and refund-password windows
// (scripts/screenshots, under Xvfb, at each scale it is run with).
//
//   xinghe_screenshots --user USER --password PASSWORD --out FOLDER
#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDateTime>
#include <QDialog>
#include <QDir>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPixmap>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>
#include <cstdio>
#include <functional>

#include "bills/fee_rate_window.h"
#include "bills/reconciliation_window.h"
#include "chrome/qt_translations.h"
#include "core/deploy_settings.h"
#include "core/program.h"
#include "coupons/coupon_stats_window.h"
#include "lists/list_actions_view.h"
#include "lists/report_view.h"
#include "login/login_window.h"
#include "orders/order_lookup_window.h"
#include "shell/enter_main_window.h"
#include "shell/main_window.h"
#include "staff/refund_password_window.h"
#include "timeentry/date_picker_window.h"
#include "timeentry/date_preset_menu_view.h"
#include "timeentry/time_picker_window.h"

namespace {

QString out_folder;
int failures = 0;

void save_now(QWidget* window, const char* name) {
    // 256 colours: some of the pictures go into the repository.
    QImage image =
        window->grab().toImage().convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    const QString path =
        out_folder + QLatin1Char('/') + QLatin1String(name) + QStringLiteral(".png");
    if (!image.save(path, "PNG", 9)) {
        std::fprintf(stderr, "screenshots: %s not written\n", qPrintable(path));
        ++failures;
    }
}

void save(QWidget* window, const char* name) {
    QTest::qWait(400);
    save_now(window, name);
}

// Saves the modal window that open brings up (a dialog runs its own loop
// inside open), then closes it.
void save_modal(const char* name, const std::function<void()>& open,
                const std::function<void(QWidget*)>& prepare = {}) {
    bool saved = false;
    QTimer::singleShot(1500, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal) {
            return;
        }
        if (prepare) {
            prepare(modal);
            QTest::qWait(600);
        }
        save_now(modal, name);
        saved = true;
        if (auto* dialog = qobject_cast<QDialog*>(modal)) {
            dialog->reject();
        } else {
            modal->close();
        }
    });
    open();
    if (!saved) {
        std::fprintf(stderr, "screenshots: %s did not open\n", name);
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

template <typename Window>
Window* shown_window() {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (auto* found = qobject_cast<Window*>(window); found && found->isVisible()) {
            return found;
        }
    }
    return nullptr;
}

QWidget* shown_window_named(const char* name) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && window->objectName() == QLatin1String(name)) {
            return window;
        }
    }
    std::fprintf(stderr, "screenshots: no window %s\n", name);
    ++failures;
    return nullptr;
}

// A message box as the program shows them, left open for its picture.
void save_message_box(QWidget* owner, const QString& text, QMessageBox::StandardButtons buttons,
                      const char* name) {
    QMessageBox box(QMessageBox::Information, QStringLiteral("信息："), text, buttons, owner);
    box.setWindowModality(Qt::NonModal);
    box.show();
    save(&box, name);
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    install_qt_translations();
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
        main = shown_window<MainWindow>();
    }
    if (!main) {
        std::fprintf(stderr, "screenshots: the sign-in did not reach the main window\n");
        return 1;
    }

    // A message in the way of a picture means the demo did not work out:
    // say what it was and go on without waiting for a click.
    QTimer message_watch;
    QObject::connect(&message_watch, &QTimer::timeout, [] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box && box->isModal()) {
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

    // The coupon breakdown of the first shop's WeChat coupons.
    if (auto* stats = child<ReportView>(main, "超级列表框3")) {
        const int x = stats->columnViewportPosition(2) + 10;
        const int y = stats->rowViewportPosition(0) + 5;
        QTest::mouseDClick(stats->viewport(), Qt::LeftButton, {}, QPoint(x, y));
        QTest::qWait(2000);
        if (auto* breakdown = shown_window<CouponStatsWindow>()) {
            save(breakdown, "coupon-stats-window");
            breakdown->close();
        } else {
            std::fprintf(stderr, "screenshots: no coupon breakdown\n");
            ++failures;
        }
    }

    // The window made larger: the lists grow, the controls stay.
    main->resize(1240, 720);
    save(main, "coupon-stats-wide");
    main->show_page(0);
    save(main, "bills-wide");
    main->resize(934, 522);
    QTest::qWait(200);

    // The find box at the foot of the bill list.
    if (auto* list = child<ReportView>(main, "超级列表框1")) {
        for (QAction* action : list->actions()) {
            if (action->shortcut() == QKeySequence(QKeySequence::Find)) {
                action->trigger();
            }
        }
        if (QLineEdit* box = find_box(list)) {
            box->setText(QStringLiteral("张三"));
        }
        save(main, "bills-find");
        if (QLineEdit* box = find_box(list)) {
            box->hide();
        }
    }

    // A time box's menu: Qt's own entries above the quick ranges.
    if (auto* start = child<QLineEdit>(main, "开始时间框")) {
        auto* end = child<QLineEdit>(main, "结束时间框");
        QMenu* menu = date_preset_menu(start, start, end);
        menu->popup(start->mapToGlobal(QPoint(20, 20)));
        save(menu, "time-box-menu");
        menu->close();
        menu->deleteLater();

        open_date_picker(start);
        if (QWidget* picker = shown_window_named("DatePickerWindow")) {
            save(picker, "date-picker");
            picker->hide();
        }
        open_time_grid(start);
        if (QWidget* picker = shown_window_named("TimePickerWindow")) {
            save(picker, "time-picker");
            picker->hide();
        }
    }

    // Printing a receipt where there is no default printer (Xvfb has none).
    if (auto* list = child<ReportView>(main, "超级列表框1")) {
        list->selectRow(0);
        save_modal("print-dialog", [main] { main->print_menu()->actions().at(0)->trigger(); });
    }
    // The save dialog of 导出.
    save_modal("save-dialog", [main] { click(main, "按钮1"); });

    // The summary, and its print preview with the whole page in sight.
    click(main, "对账汇总按钮");
    QTest::qWait(3000);
    if (auto* summary = shown_window<ReconciliationWindow>()) {
        save(summary, "reconciliation");
        save_modal(
            "reconciliation-preview", [summary] { summary->print(); },
            [](QWidget* preview) {
                preview->resize(preview->screen()->availableGeometry().size() * 9 / 10);
                if (auto* pages = preview->findChild<QPrintPreviewWidget*>()) {
                    pages->fitInView();
                }
            });
        summary->close();
    } else {
        std::fprintf(stderr, "screenshots: no summary window\n");
        ++failures;
    }

    save_message_box(main, QStringLiteral("请选择查询类型！"), QMessageBox::Ok, "message");
    save_message_box(main, QStringLiteral("确定要删除该员工吗？"),
                     QMessageBox::Yes | QMessageBox::No, "question");

    auto* lookup = new OrderLookupWindow(main);
    lookup->setWindowModality(Qt::NonModal);
    lookup->show();
    save(lookup, "order-lookup");
    lookup->close();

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
