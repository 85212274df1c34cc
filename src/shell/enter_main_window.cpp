#include "shell/enter_main_window.h"

#include <QCoreApplication>
#include <QPointer>

#include "bills/bills_page.h"
#include "bills/fee_rates.h"
#include "chrome/busy_work.h"
#include "chrome/skin.h"
#include "core/program.h"
#include "core/session.h"
#include "core/task_pool.h"
#include "db/database.h"
#include "shell/main_window.h"
#include "staff/staff_page.h"

namespace {

void start_task_pool() {
    task_pool().set_message_pump([] { QCoreApplication::processEvents(); });
    TaskPoolSettings pool;
    pool.min_threads = 5;
    pool.max_threads = 100;
    pool.idle_timeout_ms = 10000;
    pool.pump_messages = true;
    task_pool().start(pool);
}

}  // namespace

MainWindow* enter_main_window() {
    static QPointer<MainWindow> entered;
    static bool entering = false;
    // The pool's start processes window messages: a click queued meanwhile
    // must not bring a second window.
    if (entered || entering) {
        return entered;
    }
    entering = true;
    install_skin();
    start_task_pool();
    auto* window = new MainWindow;
    entered = window;
    {
        // A statement of its own, sent on a worker: the window thread never
        // waits on the database.
        std::shared_ptr<DbConnection> db = session().payments_db;
        run_busy_work(window, QStringLiteral("正在连接..."), [db] { db_set_names_gbk(db.get()); });
    }
    // One read of the shop's staff fills the staff page's list and the
    // bill page's staff choice.
    window->staff_page()->fill_staff_list();
    load_fee_rates(session());
    window->register_hot_key();
    window->show_at_kept_size();
    entering = false;
    return window;
}
