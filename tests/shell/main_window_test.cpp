/*
 * Drives the main window through a signed-in fixture whose wall clock the test sets. The tests
 * cover the window's first state, control places, resizing, remembered size, button captions, tile
 * switching, fee rates, the staff list, the Ctrl+1 lookup and closing. Slow listings are made by
 * holding a write lock on the paylog table from a separate connection. A statement observer
 * records the order of the SQL the workers send. Together these let tests check that the lookup
 * and closing wait until the listing is over.
 */
#include "shell/main_window.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTest>
#include <QTimer>
#include <QPointer>
#include <map>
#include <mutex>
#include <string_view>
#include <vector>

#include "bills/fee_rate_window.h"
#include "chrome/global_hot_key.h"
#include "chrome/picture_button.h"
#include "core/deploy_settings.h"
#include "core/program.h"
#include "core/session.h"
#include "core/task_pool.h"
#include "coupons/coupon_stats_window.h"
#include "db/db_accounts.h"
#include "orders/order_lookup_window.h"
#include "staff/refund_password_window.h"
#include "staff/staff_choice.h"
#include "support/signed_in_window.h"
#include "support/test_shop.h"
#include "support/test_database.h"
#include "timeentry/time_box_view.h"
#include "timeentry/wall_clock.h"

namespace {

// The time boxes are filled from a clock the test sets, so their texts are
// known to the second however long the machine takes.
class MainWindowTest : public SignedInTest {
protected:
    // The clock is installed before the base set-up and removed only after its tear-down, so the
    // whole signed-in span reads it. The lambda reads now_ on each call, so a later change to now_
    // (as in the tile test) shows in later reads.
    void SetUp() override {
        set_wall_clock([this] { return static_cast<std::time_t>(service_unix_seconds(now_)); });
        SignedInTest::SetUp();
    }
    void TearDown() override {
        SignedInTest::TearDown();
        set_wall_clock({});
    }

    // With this value the time boxes read "2026-03-07 15:30:05".
    DateTime now_{2026, 3, 7, 15, 30, 5};
};

TEST_F(MainWindowTest, opens_on_the_bills_page_in_its_first_state) {
    MainWindow* window = main_window();
    EXPECT_EQ(window->windowTitle(), "星河 - 财务端");
    EXPECT_EQ(window->size(), QSize(934, 522));
    EXPECT_EQ(window->pos(), QPoint(50, 50));
    // Page 0 is the bills page, and tile 1 is the one whose look is "selected".
    EXPECT_EQ(window->current_page(), 0);
    EXPECT_EQ(control<QTabWidget>("选择夹2")->currentIndex(), 0);
    EXPECT_FALSE(control<QPushButton>("券码导出")->isEnabled());
    EXPECT_TRUE(control<QPushButton>("按钮1")->isEnabled());
    for (const char* radio : {"单选框1", "单选框2", "单选框3", "单选框4", "单选框5", "单选框6"}) {
        EXPECT_FALSE(control<QRadioButton>(radio)->isChecked()) << radio;
    }
    EXPECT_EQ(control<QLineEdit>("开始时间框")->text(), "2026-03-07 15:30:05");
    EXPECT_EQ(control<QLineEdit>("结束时间框")->text(), "2026-03-07 15:30:05");
    EXPECT_EQ(control<QLabel>("标签2")->text(), "...");
    EXPECT_EQ(control<QComboBox>("组合框1")->currentText(), "全部员工");
    EXPECT_EQ(control<PictureButton>("图形按钮1")->property("look").toString(), "selected");
    EXPECT_EQ(task_pool().state(), TaskPool::kRunning);
    EXPECT_EQ(window->print_menu()->title(), "打印菜单");
    EXPECT_EQ(window->refund_menu()->title(), "退款菜单");
}

TEST_F(MainWindowTest, places_the_page_controls_of_its_forms) {
    main_window();
    const struct {
        const char* name;
        QRect place;
    } controls[] = {
        {"图片框1", {0, 0, 936, 80}},         {"图形按钮4", {713, 8, 64, 64}},
        {"透明标签7", {837, 9, 40, 16}},      {"图形按钮6", {907, 8, 18, 18}},
        {"选择夹1", {2, 75, 960, 444}},       {"开始时间框", {98, 22, 186, 32}},
        {"结束时间框", {460, 22, 186, 32}},   {"按钮19", {702, 21, 82, 29}},
        {"单选框6", {210, 66, 64, 24}},       {"组合框1", {512, 67, 136, 20}},
        {"标签2", {77, 92, 162, 24}},         {"选择夹2", {8, 133, 920, 288}},
        {"编辑框1", {405, 76, 176, 24}},      {"按钮4", {512, 214, 80, 32}},
        {"按钮5", {512, 337, 80, 32}},        {"卡券结束框", {566, 48, 186, 32}},
        {"超级列表框2", {24, 163, 888, 250}}, {"券码导出", {814, 40, 96, 32}},
        {"超级列表框3", {12, 157, 912, 264}}, {"退款列表框", {12, 227, 912, 194}},
    };
    // The window must already exist, since every control here is looked up by name and its
    // geometry is compared with the form's place.
    for (const auto& c : controls) {
        QWidget* widget = find_control<QWidget>(c.name);
        ASSERT_NE(widget, nullptr) << c.name;
        EXPECT_EQ(widget->geometry(), c.place) << c.name;
    }
    // Only the size of this list is checked here; its place is covered by the resize test.
    EXPECT_EQ(find_control<QWidget>("超级列表框1")->size(), QSize(911, 266));
}

TEST_F(MainWindowTest, grows_with_its_window_while_the_controls_keep_their_places) {
    MainWindow* window = main_window();
    // Pages not on show are laid out as well.
    const char* const lists[] = {"超级列表框1", "超级列表框4", "超级列表框5", "超级列表框2",
                                 "超级列表框3"};
    const char* const fixed[] = {"透明标签3", "图形按钮1", "图形按钮4", "开始时间框",   "按钮19",
                                 "按钮1",     "单选框3",   "组合框1",   "标签2",        "编辑框1",
                                 "按钮5",     "卡券查询",  "券码导出",  "微信商城标签4"};
    // Geometries are taken before the resize so each control can be compared with itself
    // afterwards.
    std::map<std::string, QRect> before;
    for (const char* name : lists) {
        before[name] = find_control<QWidget>(name)->geometry();
    }
    for (const char* name : fixed) {
        before[name] = find_control<QWidget>(name)->geometry();
    }
    const QRect refunds = find_control<QWidget>("退款列表框")->geometry();
    const QRect close_tile = find_control<QWidget>("图形按钮6")->geometry();

    window->resize(1300, 800);
    QApplication::processEvents();
    // Growing from 934x522 to 1300x800 gives dw = 366 and dh = 278.
    const int dw = 1300 - 934;
    const int dh = 800 - 522;
    EXPECT_EQ(window->size(), QSize(1300, 800));
    // Lists keep their top-left corner and grow by the whole difference, for example 911x266
    // becomes 1277x544 for the first list.
    for (const char* name : lists) {
        const QRect now = find_control<QWidget>(name)->geometry();
        EXPECT_EQ(now.topLeft(), before[name].topLeft()) << name;
        EXPECT_EQ(now.size(), before[name].size() + QSize(dw, dh)) << name;
    }
    for (const char* name : fixed) {
        EXPECT_EQ(find_control<QWidget>(name)->geometry(), before[name]) << name;
    }
    // The refund requests take half of the height, the statistics above
    // them show the other half.
    EXPECT_EQ(find_control<QWidget>("退款列表框")->geometry(), refunds.adjusted(0, dh / 2, dw, dh));
    // The close tile keeps its size and moves right by 366, so it stays at the right edge. The
    // header becomes 936 + 366 = 1302 wide.
    EXPECT_EQ(find_control<QWidget>("图形按钮6")->geometry(), close_tile.translated(dw, 0));
    EXPECT_EQ(find_control<QWidget>("图片框1")->width(), 936 + dw);

    // Shrinking back to the form size must put the lists exactly where they started.
    window->resize(934, 522);
    QApplication::processEvents();
    EXPECT_EQ(find_control<QWidget>("超级列表框1")->geometry(), before["超级列表框1"]);
}

TEST_F(MainWindowTest, is_never_smaller_than_its_form) {
    MainWindow* window = main_window();
    // The minimum size equals the form size, so the 600x400 request is clamped and the lists keep
    // their first size.
    EXPECT_EQ(window->minimumSize(), QSize(934, 522));
    window->resize(600, 400);
    QApplication::processEvents();
    EXPECT_EQ(window->size(), QSize(934, 522));
    EXPECT_EQ(find_control<QWidget>("超级列表框1")->size(), QSize(911, 266));
}

TEST_F(MainWindowTest, a_double_click_on_the_header_maximises_it_and_brings_it_back) {
    MainWindow* window = main_window();
    QWidget* header = control<QWidget>("图片框1");
    // The point lies inside the 936x80 header; each double click toggles between maximised and
    // normal.
    QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(300, 40));
    EXPECT_TRUE(window->isMaximized());
    QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(300, 40));
    EXPECT_FALSE(window->isMaximized());
}

TEST_F(MainWindowTest, opens_at_the_size_it_was_closed_at) {
    const struct {
        QSize size;
        bool maximised;
    } cases[] = {
        {{1200, 700}, false},
        {{1100, 650}, true},
    };
    // The first case closes at a normal size, the second closes maximised over a remembered normal
    // size of 1100x650.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maximised);
        QPointer<MainWindow> window = main_window();
        window->resize(c.size);
        if (c.maximised) {
            window->showMaximized();
        }
        QApplication::processEvents();
        window->close();
        // Running the deferred deletes destroys the closed window now; the QPointer going null
        // proves it. window_ is cleared so the fixture does not delete it a second time.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ASSERT_TRUE(window.isNull());
        window_ = nullptr;

        // The next start: a new sign-in, a new window.
        sign_in_session(*shop_, open_payments_db(load_deploy_settings()));
        window = main_window();
        EXPECT_EQ(window->isMaximized(), c.maximised);
        if (!c.maximised) {
            EXPECT_EQ(window->size(), c.size);
        }
        // Even when the window reopens maximised, its normal geometry must carry the size it was
        // closed at.
        EXPECT_EQ(window->normalGeometry().size(), c.size);
        delete window_;
        window_ = nullptr;
        // The test signs in again so the next case, or the fixture's tear-down, starts with an
        // open session.
        sign_in_session(*shop_, open_payments_db(load_deploy_settings()));
    }
}

TEST_F(MainWindowTest, every_button_caption_fits_its_button_in_the_skin) {
    // The skin's font (WenQuanYi Micro Hei, 12 px), as the package brings it.
    MainWindow* window = main_window();
    QWidget* windows[] = {window, new CouponStatsWindow(window), new FeeRateWindow(window),
                          new RefundPasswordWindow(window)};
    int buttons = 0;
    for (QWidget* root : windows) {
        // Buttons without text are skipped because they have no caption to fit. Each captioned
        // button is polished first, so the skin's font and margins apply before measuring.
        for (QPushButton* button : root->findChildren<QPushButton*>()) {
            if (button->text().isEmpty()) {
                continue;
            }
            button->ensurePolished();
            QStyleOptionButton option;
            option.initFrom(button);
            option.text = button->text();
            // The room is the style's content rectangle for this button; the caption's advance
            // width must not exceed it.
            const QRect room =
                button->style()->subElementRect(QStyle::SE_PushButtonContents, &option, button);
            EXPECT_LE(button->fontMetrics().horizontalAdvance(button->text()), room.width())
                << button->objectName().toStdString() << " \"" << button->text().toStdString()
                << "\"";
            ++buttons;
        }
    }
    // The count guards against the loop silently finding too few buttons and passing.
    EXPECT_GT(buttons, 15);
}

TEST_F(MainWindowTest, each_tile_shows_its_page_and_tile_4_resets_its_boxes) {
    MainWindow* window = main_window();
    // The clock is moved before any click, so only boxes that read the clock on a click change.
    now_ = {2026, 3, 8, 9, 1, 2};  // the boxes of tile 4 read the clock on the click
    control<QLineEdit>("开始时间框2")->setText("2001-01-01 00:00:00");
    control<QLineEdit>("开始时间框")->setText("2002-02-02 02:02:02");
    // Tile 4 comes last, so the boxes it resets are checked after all four clicks. Each tile N
    // must show page N - 1 and be the only "selected" tile.
    for (int tile : {2, 3, 1, 4}) {
        auto* button = control<PictureButton>(QString("图形按钮%1").arg(tile).toUtf8().constData());
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(window->current_page(), tile - 1);
        for (int other = 1; other <= 4; ++other) {
            auto* picture =
                control<PictureButton>(QString("图形按钮%1").arg(other).toUtf8().constData());
            EXPECT_EQ(picture->property("look").toString(), other == tile ? "selected" : "normal");
        }
    }
    // Both boxes of tile 4 now show the moved clock, replacing the text set earlier.
    EXPECT_EQ(control<QLineEdit>("开始时间框2")->text(), "2026-03-08 09:01:02");
    EXPECT_EQ(control<QLineEdit>("结束时间框2")->text(), "2026-03-08 09:01:02");
    // The bill boxes keep their texts.
    EXPECT_EQ(control<QLineEdit>("开始时间框")->text(), "2002-02-02 02:02:02");
}

TEST_F(MainWindowTest, reads_the_fee_rates_of_sxf_ini) {
    // The file's values are percentages: 0.6 becomes a rate of 0.006 and 0.38 becomes 0.0038.
    // value_or(-1) makes a missing rate fail the check.
    run_dir_.write("sxf.ini", "[sxf]\r\nzhifubao=0.6\r\nweixin=0.38\r\n");
    main_window();
    EXPECT_FLOAT_EQ(session().fee_rate_zhifubao.value_or(-1.0f), 0.006f);
    EXPECT_FLOAT_EQ(session().fee_rate_weixin.value_or(-1.0f), 0.0038f);
}

TEST_F(MainWindowTest, fills_the_staff_choice_with_the_shops_members) {
    // The row is inserted before the combo box is first fetched. workid gets a unique "w" prefix,
    // and the entry text begins with the name followed by that id.
    run_sql(db(), "INSERT INTO qtx_shop_sub_member (workid, name, shopid) VALUES ('" +
                      unique_id("w") + "', '张三', '" + shop_->shopid + "')");
    auto* choice = control<QComboBox>("组合框1");
    ASSERT_EQ(choice->count(), 2);
    EXPECT_EQ(choice->itemText(0), "全部员工");
    EXPECT_TRUE(choice->itemText(1).startsWith("张三 w"));
    EXPECT_EQ(choice->currentIndex(), 0);
}

TEST_F(MainWindowTest, a_staff_list_that_cannot_be_read_is_told_not_shown_as_no_staff) {
    // Without a payments connection the staff list cannot be read. The choice keeps only "全部员工"
    // and a message says so, rather than showing an empty staff list.
    session().payments_db.reset();
    auto* choice = control<QComboBox>("组合框1");
    ASSERT_EQ(choice->count(), 1);
    EXPECT_EQ(choice->itemText(0), "全部员工");
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{QStringLiteral(
                  "未能从服务器读取员工列表，员工选择中暂时只有“全部员工”。请检查网络连接。")});
}

TEST_F(MainWindowTest, ctrl_1_opens_the_order_lookup_window) {
    MainWindow* window = main_window();
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    bool opened = false;
    // The zero-delay timer runs from inside whatever event loop the key click leads to. There it
    // finds the modal lookup window and rejects it, so keyClick can return.
    QTimer::singleShot(0, [&] {
        if (auto* lookup = qobject_cast<OrderLookupWindow*>(QApplication::activeModalWidget())) {
            opened = true;
            lookup->reject();
        }
    });
    QTest::keyClick(window, Qt::Key_1, Qt::ControlModifier);
    EXPECT_TRUE(opened);
}

// A listing that waits for a lock held by a connection of the test.
class SlowListing {
public:
    SlowListing() : locker_(connect_payments_db()) {
        lock_tables(locker_.get(), "qtx_shop_paylog WRITE");
    }
    ~SlowListing() { release(); }
    // locked_ makes release idempotent, so the destructor only unlocks if the test has not already
    // done so.
    void release() {
        if (locked_) {
            run_sql(locker_.get(), "UNLOCK TABLES");
            locked_ = false;
        }
    }

private:
    DbConnectionOwner locker_;
    bool locked_ = true;
};

// The statements sent, readable on the window thread while workers send.
class SentStatements {
public:
    SentStatements() {
        // The observer is called from worker threads, so every access to sent_ takes the mutex.
        db_set_statement_observer([this](std::string_view s) {
            std::lock_guard lock(mutex_);
            sent_.emplace_back(s);
        });
    }
    // The observer captures this, so it is cleared before the object goes away.
    ~SentStatements() { db_set_statement_observer({}); }
    // The index of the first statement holding text; -1 when none does.
    long first_with(std::string_view text) {
        std::lock_guard lock(mutex_);
        for (size_t i = 0; i < sent_.size(); ++i) {
            if (sent_[i].find(text) != std::string::npos) {
                return static_cast<long>(i);
            }
        }
        return -1;
    }

private:
    std::mutex mutex_;
    std::vector<std::string> sent_;
};

TEST_F(MainWindowTest, ctrl_1_during_a_slow_listing_opens_the_lookup_once_the_listing_is_over) {
    MainWindow* window = main_window();
    // A one-day range with radio 3 checked makes 按钮19 start a listing that reads the locked paylog
    // table.
    control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
    control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
    control<QRadioButton>("单选框3")->setChecked(true);
    SlowListing slow;
    SentStatements sent;
    bool listing_over = false;
    bool opened = false;
    bool opened_during_listing = false;
    QTimer watch;
    // The watch polls every 20 ms for a modal lookup window and notes whether one appeared before
    // the listing finished.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        auto* lookup = qobject_cast<OrderLookupWindow*>(QApplication::activeModalWidget());
        if (!lookup) {
            return;
        }
        opened = true;
        opened_during_listing = opened_during_listing || !listing_over;
        // Closed once it has looked up the mall account.
        if (sent.first_with("FROM qtx_shop_tools") >= 0) {
            lookup->reject();
        }
    });
    watch.start(20);
    // The key as the X server delivers it: a queued call, not an input event.
    QTimer::singleShot(300, [&] { emit window->findChild<GlobalHotKey*>()->activated(); });
    QTimer::singleShot(900, [&] { slow.release(); });
    // The click returns only once the listing is over, so listing_over is set only after the wait
    // dialog is gone.
    QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton);
    listing_over = true;
    // The loop waits up to 250 x 20 ms = 5 s for the lookup to have opened and closed again.
    for (int i = 0; i < 250 && !(opened && !QApplication::activeModalWidget()); ++i) {
        QTest::qWait(20);
    }
    EXPECT_TRUE(opened);
    EXPECT_FALSE(opened_during_listing);
    const long listing = sent.first_with("FROM qtx_shop_paylog");
    const long mall_account = sent.first_with("FROM qtx_shop_tools");
    ASSERT_GE(listing, 0);
    // The mall account is looked up after the listing statement, which shows the lookup started
    // only after the listing.
    EXPECT_GT(mall_account, listing);
}

TEST_F(MainWindowTest, closing_it_during_a_slow_listing_closes_it_once_the_listing_is_over) {
    QPointer<MainWindow> window = main_window();
    control<QLineEdit>("开始时间框")->setText("2026-03-07 00:00:00");
    control<QLineEdit>("结束时间框")->setText("2026-03-07 23:59:59");
    control<QRadioButton>("单选框3")->setChecked(true);
    SlowListing slow;
    bool alive_during_listing = false;
    // Before the wait dialog shows, as a quick Alt+F4 would.
    QTimer::singleShot(100, [&] { window->close(); });
    QTimer::singleShot(700, [&] {
        // At 700 ms the window must still be shown, because closing waits for the listing.
        alive_during_listing = window && window->isVisible();
        slow.release();
    });
    QTest::mouseClick(control<QPushButton>("按钮19"), Qt::LeftButton);
    EXPECT_TRUE(alive_during_listing);
    // The loop waits up to 5 s for the window to be destroyed after the lock is released; window_
    // is then cleared because the window is already gone.
    for (int i = 0; i < 250 && window; ++i) {
        QTest::qWait(20);
    }
    EXPECT_TRUE(window.isNull()) << "closed once the wait was over";
    window_ = nullptr;
    EXPECT_EQ(session().payments_db, nullptr);
}

TEST_F(MainWindowTest, closing_it_closes_paymentsdb) {
    main_window();
    ASSERT_NE(session().payments_db, nullptr);
    // Deleting the window must close the session's payments connection.
    delete window_;
    window_ = nullptr;
    EXPECT_EQ(session().payments_db, nullptr);
}

}  // namespace
