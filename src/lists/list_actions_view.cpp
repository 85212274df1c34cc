/*
 * Gives a ReportView two keyboard features: copying the selected rows and finding a row by text.
 * install_list_actions creates the actions and a hidden QLineEdit as children of the view or the
 * box, so Qt deletes them together; the box's object name lets find_box look it up later. Enter in
 * the box runs find_next_row and colours the box by its result, and a FindBoxPlacer keeps the open
 * box placed.
 */
#include "lists/list_actions_view.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QEvent>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <algorithm>

#include "lists/list_copy_text.h"
#include "lists/report_view.h"

namespace {

const QString kFindBoxName = QStringLiteral("查找框");

// At the foot of the rows, above the horizontal scroll bar when there is
// one (a box under it could not be seen or clicked).
void place_find_box(ReportView* view, QLineEdit* box) {
    // Viewport geometry is in the view's coordinates, which are also the box's as a child of the
    // view; the box is at most 240 pixels wide and is raised so it is drawn above the rows.
    const QRect rows = view->viewport()->geometry();
    const int height = box->sizeHint().height();
    box->setGeometry(rows.left() + 2, rows.bottom() - height - 1, std::min(240, rows.width() - 4),
                     height);
    box->raise();
}

// Keeps the open find box at the foot of the rows when they change size:
// the list grows with its window, a scroll bar comes or goes.
class FindBoxPlacer : public QObject {
public:
    // Parented to the box, so the filter goes when the box does.
    FindBoxPlacer(ReportView* view, QLineEdit* box)
        : QObject(box), view_(view), viewport_(view->viewport()), box_(box) {
        viewport_->installEventFilter(this);
    }

protected:
    // The viewport's events come also while the list is being destroyed
    // (it hides its children): the list is not asked for anything then.
    bool eventFilter(QObject* watched, QEvent* event) override {
        // A hidden box is not moved; opening it with Ctrl+F places it first.
        if (event->type() == QEvent::Resize && watched == viewport_ && box_->isVisible()) {
            place_find_box(view_, box_);
        }
        return QObject::eventFilter(watched, event);
    }

private:
    ReportView* view_;
    QObject* viewport_;
    QLineEdit* box_;
};

// An empty style sheet restores the normal look; a light red background marks a failed search.
void mark_found(QLineEdit* box, bool found) {
    box->setStyleSheet(found ? QString() : QStringLiteral("QLineEdit { background: #fdd; }"));
}

}  // namespace

QString selected_rows_text(const ReportView* view) {
    const TextTableModel* rows = view->rows();
    QModelIndexList selected = view->selectionModel()->selectedRows();
    // Sorted by row so the lines follow the list top to bottom, whatever order the rows were
    // selected in.
    std::sort(selected.begin(), selected.end(),
              [](const QModelIndex& a, const QModelIndex& b) { return a.row() < b.row(); });
    std::vector<std::string> header;
    for (const ListColumn& column : rows->columns()) {
        header.emplace_back(column.title);
    }
    std::vector<std::vector<std::string>> cells;
    cells.reserve(static_cast<size_t>(selected.size()));
    for (const QModelIndex& index : selected) {
        cells.push_back(rows->row_cells(index.row()));
    }
    return QString::fromStdString(tab_separated_text(header, cells));
}

bool find_next_row(ReportView* view, const QString& text) {
    const TextTableModel* rows = view->rows();
    const int count = rows->row_count();
    if (text.isEmpty() || count == 0) {
        return false;
    }
    // With no current row the search starts at row 0. The last step comes back to the current row
    // itself, so a sole match there is found again: with 5 rows and row 3 current, rows 4, 0, 1,
    // 2, 3 are tried.
    const int current = view->currentIndex().isValid() ? view->currentIndex().row() : -1;
    for (int step = 1; step <= count; ++step) {
        const int row = (current + step) % count;
        for (int c = 0; c < rows->column_count(); ++c) {
            const QString cell = rows->index(row, c).data(Qt::DisplayRole).toString();
            if (cell.contains(text, Qt::CaseInsensitive)) {
                // Column 0 with the Rows flag selects the whole row, not just the matching cell.
                const QModelIndex found = rows->index(row, 0);
                view->selectionModel()->setCurrentIndex(
                    found, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
                view->scrollTo(found);
                return true;
            }
        }
    }
    return false;
}

QLineEdit* find_box(const ReportView* view) {
    return view->findChild<QLineEdit*>(kFindBoxName, Qt::FindDirectChildrenOnly);
}

void install_list_actions(ReportView* view) {
    auto* copy = new QAction(view);
    copy->setShortcut(QKeySequence::Copy);
    copy->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(copy, &QAction::triggered, view, [view] {
        // Without a selection the clipboard is left as it was.
        if (view->selectionModel()->hasSelection()) {
            QApplication::clipboard()->setText(selected_rows_text(view));
        }
    });
    view->addAction(copy);

    auto* box = new QLineEdit(view);
    box->setObjectName(kFindBoxName);
    box->setPlaceholderText(QStringLiteral("查找订单号或姓名，回车查找下一个"));
    box->setClearButtonEnabled(true);
    box->hide();
    new FindBoxPlacer(view, box);
    QObject::connect(box, &QLineEdit::returnPressed, view,
                     [view, box] { mark_found(box, find_next_row(view, box->text())); });
    // Editing drops the not-found colour until the next Enter.
    QObject::connect(box, &QLineEdit::textEdited, box, [box] { mark_found(box, true); });

    auto* close = new QAction(box);
    close->setShortcut(Qt::Key_Escape);
    // Esc acts only while the box itself has focus, and hands focus back to the list.
    close->setShortcutContext(Qt::WidgetShortcut);
    QObject::connect(close, &QAction::triggered, view, [view, box] {
        box->hide();
        view->setFocus();
    });
    box->addAction(close);

    auto* find = new QAction(view);
    find->setShortcut(QKeySequence::Find);
    find->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    QObject::connect(find, &QAction::triggered, view, [view, box] {
        // Placed before showing, since the placer only moves a visible box; selectAll lets new
        // typing replace the last search.
        place_find_box(view, box);
        box->show();
        box->setFocus();
        box->selectAll();
    });
    view->addAction(find);
}
