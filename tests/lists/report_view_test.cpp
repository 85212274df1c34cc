#include "lists/report_view.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>
#include <array>

#include "lists/list_actions_view.h"

namespace {

constexpr std::array<ListColumn, 3> kColumns = {{
    {"商户订单号", 120},
    {"金额", 80, false, CellKind::number},
    {"操作人", 80},
}};

class ReportViewTest : public testing::Test {
protected:
    void SetUp() override {
        view_.resize(400, 300);
        view_.rows()->append_rows({{"2026030712345678901", "100.00", "张三"},
                                   {"P2", "20.00", "李四"},
                                   {"P3", "3.5", "王五"}});
        view_.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&view_));
    }
    std::vector<std::string> column(int c) const {
        std::vector<std::string> cells;
        for (int r = 0; r < view_.rows()->row_count(); ++r) {
            cells.push_back(view_.rows()->cell(r, c));
        }
        return cells;
    }

    ReportView view_{kColumns};
};

TEST_F(ReportViewTest, a_title_click_sorts_amounts_by_value_and_keeps_the_selection) {
    view_.selectRow(0);
    view_.horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(column(1), (std::vector<std::string>{"3.5", "20.00", "100.00"}));
    // The model's rows are the rows shown: what receipts and exports read.
    EXPECT_EQ(view_.selected_row(), 2);
    EXPECT_EQ(view_.rows()->cell(view_.selected_row(), 2), "张三");
    EXPECT_EQ(view_.rows()->index(2, 1).data(TextTableModel::SortRole).toDouble(), 100.0);

    view_.horizontalHeader()->setSortIndicator(1, Qt::DescendingOrder);
    EXPECT_EQ(column(1), (std::vector<std::string>{"100.00", "20.00", "3.5"}));

    // Rows of a new query come in their own order; the title shows no sort.
    view_.rows()->clear_rows();
    view_.rows()->append_rows({{"P9", "1", ""}, {"P8", "2", ""}});
    EXPECT_EQ(view_.horizontalHeader()->sortIndicatorSection(), -1);
    EXPECT_EQ(column(0), (std::vector<std::string>{"P9", "P8"}));
}

TEST_F(ReportViewTest, rows_handed_over_are_shown_sorted_and_changed_without_touching_the_store) {
    auto store = std::make_shared<TextRows>(3);
    store->add_row({"P1", "30", "张三"});
    store->add_row({"P2", "4.5", ""});
    store->add_row({"P3", "100", "王五"});
    const std::shared_ptr<const TextRows> handed = store;
    view_.rows()->set_rows(handed);
    EXPECT_EQ(view_.horizontalHeader()->sortIndicatorSection(), -1);
    EXPECT_EQ(view_.rows()->row_count(), 3);
    EXPECT_EQ(view_.rows()->index(0, 2).data(Qt::DisplayRole).toString(), QStringLiteral("张三"));
    EXPECT_EQ(view_.rows()->index(1, 2).data(Qt::DisplayRole).toString(), QString());

    view_.selectRow(0);
    view_.horizontalHeader()->setSortIndicator(1, Qt::AscendingOrder);
    EXPECT_EQ(column(1), (std::vector<std::string>{"4.5", "30", "100"}));
    EXPECT_EQ(view_.rows()->cell(view_.selected_row(), 0), "P1");
    EXPECT_EQ(view_.rows()->row_cells(2), (std::vector<std::string>{"P3", "100", "王五"}));

    // Rows added and a cell changed after sorting stay where they are shown.
    view_.rows()->append_rows({{"P4", "1", "李四"}});
    view_.rows()->set_cell(0, 2, "改");
    EXPECT_EQ(column(0), (std::vector<std::string>{"P2", "P1", "P3", "P4"}));
    EXPECT_EQ(column(2), (std::vector<std::string>{"改", "张三", "王五", "李四"}));
    // The store the query handed over is still as it came.
    EXPECT_EQ(store->size(), 3u);
    EXPECT_EQ(store->row(1), (std::vector<std::string>{"P2", "4.5", ""}));

    // A store of another width is taken as appended rows are.
    auto narrow = std::make_shared<TextRows>(2);
    narrow->add_row({"N1", "5"});
    view_.rows()->set_rows(narrow);
    EXPECT_EQ(view_.rows()->row_cells(0), (std::vector<std::string>{"N1", "5", ""}));
}

TEST_F(ReportViewTest, ctrl_c_copies_the_selected_rows_with_the_header) {
    view_.setFocus();
    view_.selectRow(2);
    view_.selectionModel()->select(view_.rows()->index(0, 0),
                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    QTest::keyClick(&view_, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QApplication::clipboard()->text(),
              QStringLiteral("商户订单号\t金额\t操作人\n"
                             "2026030712345678901\t100.00\t张三\n"
                             "P3\t3.5\t王五\n"));
}

TEST_F(ReportViewTest, ctrl_f_finds_an_order_number_or_a_name) {
    view_.setFocus();
    QTest::keyClick(&view_, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* box = find_box(&view_);
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    box->setText(QStringLiteral("李四"));
    QTest::keyClick(box, Qt::Key_Return);
    EXPECT_EQ(view_.selected_row(), 1);

    EXPECT_TRUE(find_next_row(&view_, QStringLiteral("345678901")));
    EXPECT_EQ(view_.selected_row(), 0);
    EXPECT_FALSE(find_next_row(&view_, QStringLiteral("没有这个人")));
    EXPECT_EQ(view_.selected_row(), 0);

    QTest::keyClick(box, Qt::Key_Escape);
    EXPECT_FALSE(box->isVisible());
}

TEST_F(ReportViewTest, the_find_box_stays_above_the_scroll_bar_and_follows_the_list) {
    view_.setFocus();
    QTest::keyClick(&view_, Qt::Key_F, Qt::ControlModifier);
    QLineEdit* box = find_box(&view_);
    ASSERT_NE(box, nullptr);
    // Narrower than its columns, the list shows a horizontal scroll bar;
    // then it grows, as with its window, and shrinks again.
    for (const QSize size : {QSize(200, 300), QSize(700, 500), QSize(200, 160)}) {
        SCOPED_TRACE(size.width());
        view_.resize(size);
        QApplication::processEvents();
        const QRect rows = view_.viewport()->geometry();
        EXPECT_TRUE(rows.contains(box->geometry()))
            << "rows " << rows.top() << ".." << rows.bottom() << ", box " << box->geometry().top()
            << ".." << box->geometry().bottom();
        EXPECT_LE(rows.bottom() - box->geometry().bottom(), 4) << "at the foot of the rows";
    }
    EXPECT_TRUE(view_.horizontalScrollBar()->isVisible());
}

}  // namespace

// A list wider than its form's columns gives the room to the order number,
// as far as a long one needs; the other columns keep their widths, and a
// column the user sized by hand stays as sized.
TEST(ReportViewWidth, the_order_number_takes_the_room_past_the_form) {
    constexpr std::array<ListColumn, 2> columns = {{
        {.title = "商户订单号", .width = 120, .order_number = true},
        {.title = "金额", .width = 80, .kind = CellKind::number},
    }};
    ReportView view(columns);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto widen_past_form = [&view](int extra) {
        view.resize(200 + extra + view.frameWidth() * 2, 200);
        QApplication::processEvents();
        ASSERT_EQ(view.viewport()->width(), 200 + extra);
    };
    view.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view));
    // The font is the one the view shows with, once its style has polished it.
    const int wanted = view.fontMetrics().horizontalAdvance(QString(24, QLatin1Char('0'))) + 12;
    ASSERT_GT(wanted, 140 + 20);

    struct Case {
        int extra;
        int order_number_width;
    };
    for (const Case& c : {Case{0, 120}, Case{20, 140}, Case{400, wanted}, Case{-50, 120}}) {
        widen_past_form(c.extra);
        EXPECT_EQ(view.columnWidth(0), c.order_number_width) << "extra " << c.extra;
        EXPECT_EQ(view.columnWidth(1), 80);
    }

    view.horizontalHeader()->resizeSection(0, 90);
    widen_past_form(400);
    EXPECT_EQ(view.columnWidth(0), 90);
}
