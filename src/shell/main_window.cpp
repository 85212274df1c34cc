/*
 * Builds the frameless working window: a white frame holding a gradient header strip, with four
 * tiles, a fee label and minimise and close buttons, over a tab widget whose tab bar is hidden so
 * the tiles alone switch the pages. show_page keeps the tile pictures, the tab index and each
 * page's setup in step. The event filter turns a header double click into toggle_maximised and a
 * fee label press into the fee rate dialog. show_at_kept_size reads the saved size before showing
 * and closeEvent writes it back. The staff page's list feeds the bill page's staff choice, and the
 * hot key and support link open a modal window or the desktop's URL handler.
 */
#include "shell/main_window.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QScreen>
#include <QTabBar>
#include <QTabWidget>
#include <QUrl>

#include "bills/bills_page.h"
#include "bills/fee_rate_window.h"
#include "chrome/busy_work.h"
#include "chrome/form_controls.h"
#include "chrome/global_hot_key.h"
#include "chrome/picture_button.h"
#include "chrome/window_drag.h"
#include "chrome/window_edges.h"
#include "chrome/window_growth.h"
#include "core/deploy_settings.h"
#include "core/session.h"
#include "coupons/coupon_records_page.h"
#include "coupons/coupon_stats_page.h"
#include "lists/report_view.h"
#include "orders/order_lookup_window.h"
#include "shell/main_artwork_view.h"
#include "shell/window_size.h"
#include "staff/staff_choice.h"
#include "staff/staff_page.h"
#include "timeentry/time_box_view.h"

namespace {

// Tile i, tab i and page i are the same thing: this order matches the addTab calls in the
// constructor and the tile positions in build_header, so show_page can use one number for all
// three.
const Tile kTiles[] = {Tile::Bills, Tile::Staff, Tile::CouponRecords, Tile::CouponStats};

// The form's size: the window opens at it and is never made smaller.
constexpr QSize kFormSize(934, 522);

}  // namespace

MainWindow::MainWindow(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setObjectName(QStringLiteral("MainWindow"));
    // Deleted on close, so closing the window also runs the destructor, which lets go of the
    // payments connection.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("星河 - 财务端"));
    resize(kFormSize);
    move(50, 50);

    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("外形框1"));
    frame->setGeometry(-2, 0, 938, 528);
    frame->setStyleSheet(
        QStringLiteral("#外形框1 { background: #ffffff; border: 1px solid #2d8cf0; }"));
    build_header(frame);

    pages_ = new QTabWidget(frame);
    pages_->setObjectName(QStringLiteral("选择夹1"));
    pages_->setGeometry(2, 75, 960, 444);
    // The tiles switch the pages: no strip, no frame, a white ground.
    pages_->tabBar()->hide();
    pages_->setDocumentMode(true);
    pages_->setStyleSheet(QStringLiteral("#选择夹1::pane { border: none; background: #ffffff; }"));
    bills_ = new BillsPage;
    staff_ = new StaffPage;
    coupon_records_ = new CouponRecordsPage;
    coupon_stats_ = new CouponStatsPage;
    pages_->addTab(bills_, QStringLiteral("门店账单"));
    pages_->addTab(staff_, QStringLiteral("员工管理"));
    pages_->addTab(coupon_records_, QStringLiteral("验券记录"));
    pages_->addTab(coupon_stats_, QStringLiteral("卡券统计"));
    // The header and the controls keep their places as the window grows;
    // the ground, the header strip and the pages (with their lists) grow,
    // and the window's own buttons stay at its right edge.
    follow_window_growth(frame, kGrowBoth);
    follow_window_growth(pages_, kGrowBoth);
    new WindowGrowth(this, kFormSize);
    new WindowEdges(this);

    // The bill page's time boxes are set up once here; the coupon statistics page's boxes are set
    // up again each time that page is shown (see show_page).
    init_time_box(bills_->start_box());
    init_time_box(bills_->end_box());
    // The staff page tells of a failed read itself while it is on show.
    connect(staff_, &StaffPage::staff_listed, bills_, [this](const StaffListRead& read) {
        // The second argument is true only while the staff page is hidden, so the bill page
        // reports a failed read only when the staff page is not already showing it. With bills_ as
        // the context, the connection ends if the bill page is destroyed first.
        bills_->show_staff_choice(staff_choice_of(read), !staff_->isVisible());
    });
    // The coupon records page is handed the bill page's staff choice.
    coupon_records_->set_staff_choice(bills_->staff_choice());

    print_menu_ = new QMenu(QStringLiteral("打印菜单"), this);
    print_menu_->setObjectName(QStringLiteral("打印菜单"));
    // The print item calls the bill page directly; the window only owns the menu.
    connect(print_menu_->addAction(QStringLiteral("点击打印")), &QAction::triggered, bills_,
            &BillsPage::print_selected_receipt);
    // This signal comes only while the list's context menu policy is Qt::CustomContextMenu; the
    // menu opens at the cursor's screen position, not at the widget-local point the signal
    // carries.
    connect(bills_->paid_list(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint&) { print_menu_->popup(QCursor::pos()); });

    // Approving and rejecting mall refunds is left to the mall itself: the
    // items are there and do nothing.
    refund_menu_ = new QMenu(QStringLiteral("退款菜单"), this);
    refund_menu_->setObjectName(QStringLiteral("退款菜单"));
    refund_menu_->addAction(QStringLiteral("同意退款"));
    refund_menu_->addAction(QStringLiteral("驳回申请"));
    connect(coupon_stats_->mall_refunds(), &QWidget::customContextMenuRequested, this,
            [this](const QPoint&) { refund_menu_->popup(QCursor::pos()); });

    connect(coupon_stats_, &CouponStatsPage::support_link_pressed, this,
            &MainWindow::open_support_link);

    // The tiles get their pictures only in show_page, so page 0 is shown here to give them a first
    // look.
    show_page(0);
}

MainWindow::~MainWindow() {
    // Drops the session's shared hold on the payments connection; the connection itself ends once
    // no other shared_ptr keeps it, such as a worker's copy.
    session().payments_db.reset();
}

void MainWindow::register_hot_key() {
    // A second call keeps the key already registered and makes no new one.
    if (hot_key_) {
        return;
    }
    hot_key_ = new GlobalHotKey(QKeySequence(Qt::CTRL | Qt::Key_1), this);
    // The key arrives as a queued call, also inside a wait: the lookup opens
    // once the wait is over, never beside the work on the connection.
    connect(hot_key_, &GlobalHotKey::activated, this,
            [this] { when_not_busy(this, [this] { open_order_lookup(); }); });
}

void MainWindow::build_header(QWidget* frame) {
    header_ = new QLabel(frame);
    header_->setObjectName(QStringLiteral("图片框1"));
    header_->setGeometry(0, 0, 936, 80);
    header_->setStyleSheet(QStringLiteral(
        "#图片框1 { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f6fd1, "
        "stop:1 #3a9af2); }"));
    // No system frame: dragging the header strip moves the window, a double
    // click maximises it or brings it back.
    new WindowDrag(this, header_);
    // The filter turns a left double click on the strip into toggle_maximised (see eventFilter);
    // WindowDrag is given the same strip for moving.
    header_->installEventFilter(this);
    follow_window_growth(header_, kGrowWidth);

    QLabel* name = form_transparent_label(header_, QStringLiteral("透明标签3"),
                                          QStringLiteral("星河"), {14, 16, 136, 20});
    QLabel* role = form_transparent_label(header_, QStringLiteral("透明标签2"),
                                          QStringLiteral("财务端数据查看"), {14, 44, 136, 20});
    for (QLabel* label : {name, role}) {
        label->setEnabled(false);
        label->setStyleSheet(QStringLiteral("background: transparent; color: #ffffff;"));
    }
    // Only the shop name is enlarged, to 18 px bold, starting from its current font so the family
    // stays the same.
    QFont big = name->font();
    big.setPixelSize(18);
    big.setBold(true);
    name->setFont(big);

    // Tiles are 171 px apart and 64 px wide, at y 8 in the 80 px strip; index i here is also tab
    // i.
    const int tile_x[] = {200, 371, 542, 713};
    for (int i = 0; i < 4; ++i) {
        tiles_[i] = new PictureButton(header_);
        tiles_[i]->setObjectName(QStringLiteral("图形按钮%1").arg(i + 1));
        tiles_[i]->setGeometry(tile_x[i], 8, 64, 64);
        // i is captured by value, so each tile opens its own page.
        connect(tiles_[i], &PictureButton::clicked, this, [this, i] { show_page(i); });
    }

    fee_label_ = form_transparent_label(header_, QStringLiteral("透明标签7"),
                                        QStringLiteral("手续费"), {837, 9, 40, 16});
    fee_label_->setStyleSheet(QStringLiteral("background: transparent; color: #ffffff;"));
    fee_label_->setCursor(Qt::PointingHandCursor);
    // A label has no click signal; eventFilter opens the fee rates on a left press.
    fee_label_->installEventFilter(this);
    // Kept at the same distance from the right edge as the window widens, like the two glyph
    // buttons below.
    follow_window_growth(fee_label_, kKeepRight);

    auto* minimise = new PictureButton(header_);
    minimise->setObjectName(QStringLiteral("图形按钮5"));
    minimise->setGeometry(883, 8, 18, 18);
    // Both pictures are made once, at the pixel ratio the window has while it is being built.
    minimise->set_pictures(minimise_glyph(false, devicePixelRatioF()),
                           minimise_glyph(true, devicePixelRatioF()));
    connect(minimise, &PictureButton::clicked, this, &QWidget::showMinimized);
    follow_window_growth(minimise, kKeepRight);

    auto* close_tile = new PictureButton(header_);
    close_tile->setObjectName(QStringLiteral("图形按钮6"));
    close_tile->setGeometry(907, 8, 18, 18);
    close_tile->set_pictures(header_close_glyph(false, devicePixelRatioF()),
                             header_close_glyph(true, devicePixelRatioF()));
    // close() runs closeEvent, which saves the size, and WA_DeleteOnClose then deletes the window.
    connect(close_tile, &PictureButton::clicked, this, &QWidget::close);
    follow_window_growth(close_tile, kKeepRight);
}

void MainWindow::show_at_kept_size() {
    const std::optional<KeptWindowSize> kept = read_window_size(window_size_file());
    if (!kept) {
        show();
        return;
    }
    // A saved size smaller than the form is raised to it in each dimension: 800 x 600 becomes 934
    // x 600.
    QSize size = QSize(kept->width, kept->height).expandedTo(kFormSize);
    // A size kept on a larger screen fits this one, where it can hold the
    // form at all.
    if (const QScreen* where = screen()) {
        const QSize room = where->availableGeometry().size();
        // True only when the available area is at least 934 x 522 in both directions. For example,
        // an area of 1366 x 728 cuts a saved 1600 x 900 down to 1366 x 728. On an area smaller
        // than the form, the size is left as it is.
        if (room.expandedTo(kFormSize) == room) {
            size = size.boundedTo(room);
        }
    }
    // The window is resized before it is shown, so a maximised start still has the saved size to
    // return to on showNormal.
    resize(size);
    if (kept->maximised) {
        showMaximized();
    } else {
        show();
    }
}

void MainWindow::toggle_maximised() {
    if (isMaximized()) {
        showNormal();
    } else {
        showMaximized();
    }
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // When the window is maximised, its normal geometry is what gets saved, so the next start has
    // a size to restore to, plus the flag to maximise again.
    const QSize normal = isMaximized() ? normalGeometry().size() : size();
    write_window_size(window_size_file(), {normal.width(), normal.height(), isMaximized()});
    QWidget::closeEvent(event);
}

void MainWindow::show_page(int page) {
    // A number out of range changes nothing, not even the tiles.
    if (page < 0 || page >= static_cast<int>(std::size(kTiles))) {
        return;
    }
    const qreal ratio = devicePixelRatioF();
    for (int i = 0; i < static_cast<int>(std::size(kTiles)); ++i) {
        // The normal and hover pictures are the same; a tile changes its look only by being
        // selected.
        tiles_[i]->set_pictures(tile_picture(kTiles[i], i == page, ratio),
                                tile_picture(kTiles[i], i == page, ratio));
        tiles_[i]->setProperty("look",
                               i == page ? QStringLiteral("selected") : QStringLiteral("normal"));
    }
    pages_->setCurrentIndex(page);
    const Tile shown = kTiles[page];
    // The coupon records page is set to today every time its tile is pressed, even when it is
    // already showing.
    if (shown == Tile::CouponRecords) {
        coupon_records_->show_today();
    }
    if (shown == Tile::CouponStats) {
        // init_time_box runs on these boxes each time this page is shown, not once as for the bill
        // page.
        init_time_box(coupon_stats_->start_box());
        init_time_box(coupon_stats_->end_box());
    }
}

int MainWindow::current_page() const {
    return pages_->currentIndex();
}

void MainWindow::open_fee_rates() {
    // exec runs a modal event loop; the dialog lives on the stack until it returns.
    FeeRateWindow window(this);
    window.exec();
}

void MainWindow::open_order_lookup() {
    // A key pressed again while the lookup is open (or twice during a wait)
    // brings no second one.
    if (order_lookup_open_) {
        return;
    }
    // The flag is set before exec because exec's event loop can deliver another hot key press into
    // this method.
    order_lookup_open_ = true;
    OrderLookupWindow window(this);
    window.exec();
    order_lookup_open_ = false;
}

void MainWindow::open_support_link() {
    const DeploySettings& settings = deploy_settings();
    // With no support account configured, the press does nothing.
    if (settings.support_account.empty()) {
        return;
    }
    // The account and a fixed site name go into the URL's query; the desktop's handler for that
    // scheme decides what opens.
    QDesktopServices::openUrl(
        QUrl(QStringLiteral("tencent://Message/?Uin=%1&websiteName=%2&Menu=yes")
                 .arg(QString::fromStdString(settings.support_account), QStringLiteral("xinghe"))));
}

bool MainWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == header_ && event->type() == QEvent::MouseButtonDblClick &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        toggle_maximised();
        // Returning true consumes the double click, so the header does not receive it as well.
        return true;
    }
    if (watched == fee_label_ && event->type() == QEvent::MouseButtonPress &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
        open_fee_rates();
        return true;
    }
    // All other events, including presses of other buttons, go on as usual.
    return QWidget::eventFilter(watched, event);
}
