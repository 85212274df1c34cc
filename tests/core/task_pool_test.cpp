/*
 * Exercises the task pool through a thread starter that logs every thread request, can refuse
 * requests from a given index on and can hold chosen threads back until released, so slow or
 * failing thread creation is set up without timing anything. Tasks share a Work record that counts
 * how many ran, how many held tasks finished and the most held tasks running at once; held tasks
 * block on its release event. Each TearDown releases the held tasks and late threads, destroys the
 * pool and waits until every logged thread body has returned. The cases cover start and stop
 * states, setting bounds, growth and shrinking of the worker count, pausing, message pumping,
 * refused thread creation and destruction while tasks still run.
 */
#include "core/task_pool.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <thread>

#include "core/detached_thread.h"
#include "core/sync_events.h"

namespace {

using namespace std::chrono_literals;

// Generous: the tests wait for states, they never time them.
constexpr auto kPatience = 30s;
// The same patience in milliseconds, for pool calls that take their time-out as an int.
constexpr int kPatienceMs = 30000;

// Polls every 2 ms and gives up only after kPatience, so it returns true as soon as the state is
// reached and false only on a hang.
template <typename Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(2ms);
    }
    return true;
}

// Every thread the pool asks for, counted until its body has returned; the
// attempts from index `allowed` on are refused, and those whose bit is set in
// `late` come up only once the test sets `late_release` (after the pool has
// given up waiting for them, whatever the machine's load).
struct ThreadLog {
    // Requests so far, refused ones included; the pool's first request gets attempt 0.
    std::atomic<int> attempts{0};
    // Requests whose attempt number is at or above this are refused; INT_MAX refuses none.
    std::atomic<int> allowed{INT_MAX};
    // Bit i holds back attempt i until late_release is set; only attempts 0 to 31 can be held.
    std::atomic<unsigned> late{0};
    ManualResetEvent late_release{false};
    // Threads started and not yet past their body; TearDown waits for this to reach zero.
    std::atomic<int> running{0};
    // Threads past the late wait, about to run their body; the stop test waits on this to reach 5.
    std::atomic<int> begun{0};
    // Stack size of the latest request that was not refused.
    std::atomic<std::size_t> last_stack_size{0};
};

TaskPool::ThreadStarter logged_starter(std::shared_ptr<ThreadLog> log) {
    return [log](std::size_t stack_size, std::function<void()> body) {
        // fetch_add returns the value before the increment, so numbering starts at 0.
        const int attempt = log->attempts.fetch_add(1);
        if (attempt >= log->allowed.load()) {
            return false;
        }
        // The attempt < 32 check keeps the shift below 32; later attempts are never held.
        const bool late = attempt < 32 && (log->late.load() >> attempt & 1u) != 0;
        log->last_stack_size.store(stack_size);
        // Counted before the thread is started, so TearDown cannot see zero while a thread is
        // still on its way up.
        log->running.fetch_add(1);
        // The closure holds log as well as the moved body, so the log outlives the pool when a
        // thread runs late.
        bool started = start_detached_thread(stack_size, [log, late, body = std::move(body)] {
            if (late) {
                log->late_release.wait(-1);
            }
            log->begun.fetch_add(1);
            body();
            log->running.fetch_sub(1);
        });
        // A failed start gives back the count taken above, since no body will run to lower it.
        if (!started) {
            log->running.fetch_sub(1);
        }
        return started;
    };
}

// What the tasks of one test share. Tasks hold it, so it outlives a late thread.
struct Work {
    ManualResetEvent release{false};
    // Held tasks that were released and returned.
    std::atomic<int> held_finished{0};
    std::atomic<int> counted{0};
    // Held tasks now blocked on release; most_running keeps the highest value reached, which is
    // how many ran at once.
    std::atomic<int> running{0};
    std::atomic<int> most_running{0};
};

// Runs until the test releases it.
TaskPool::Task held_task(std::shared_ptr<Work> work) {
    return [work] {
        // fetch_add returns the old count, so now includes this task.
        int now = work->running.fetch_add(1) + 1;
        int most = work->most_running.load();
        // Raises most_running to now unless another task already set it higher; a failed
        // compare_exchange_weak reloads most, and the loop retries.
        while (now > most && !work->most_running.compare_exchange_weak(most, now)) {
        }
        work->release.wait(-1);
        work->running.fetch_sub(1);
        work->held_finished.fetch_add(1);
    };
}

TaskPool::Task counted_task(std::shared_ptr<Work> work) {
    // Counts one run and returns at once.
    return [work] { work->counted.fetch_add(1); };
}

// Each test ends with the pool destroyed and every thread it made gone.
class TaskPoolTest : public testing::Test {
protected:
    void TearDown() override {
        // Released first so that held tasks and late threads can end; otherwise the wait below
        // would run out of patience with threads still blocked.
        work->release.set();
        threads->late_release.set();
        pool.reset();
        EXPECT_TRUE(eventually([&] { return threads->running.load() == 0; }))
            << threads->running.load() << " threads left";
    }

    // An ASSERT here returns from this helper only, not from the test.
    void submit_held(int count) {
        for (int i = 0; i < count; ++i) {
            ASSERT_TRUE(pool->submit(held_task(work)));
        }
    }

    // Declared before pool, because members are built in order and the pool's starter is made from
    // threads.
    std::shared_ptr<ThreadLog> threads = std::make_shared<ThreadLog>();
    std::unique_ptr<TaskPool> pool = std::make_unique<TaskPool>(logged_starter(threads));
    // Shared so that tasks still running after the pool is gone keep the record alive.
    std::shared_ptr<Work> work = std::make_shared<Work>();
};

TEST_F(TaskPoolTest, start_twice_keeps_the_first_settings_and_restarts_once_stopped) {
    ASSERT_TRUE(pool->start({.min_threads = 2, .max_threads = 4}));
    EXPECT_EQ(pool->state(), TaskPool::kRunning);
    // A second start while running is refused, and the first maximum of 4 stays.
    EXPECT_FALSE(pool->start({.min_threads = 3, .max_threads = 9}));
    EXPECT_EQ(pool->max_threads(), 4);
    EXPECT_EQ(pool->state(), TaskPool::kRunning);

    EXPECT_TRUE(pool->stop(TaskPool::kStopDropQueued));
    EXPECT_EQ(pool->state(), TaskPool::kIdle);
    EXPECT_EQ(pool->thread_count(), 0);
    // Stopping a pool that is already stopped still reports success.
    EXPECT_TRUE(pool->stop(TaskPool::kStopDropQueued));

    // After a stop the pool starts again, with new settings.
    ASSERT_TRUE(pool->start({.min_threads = 1}));
    ASSERT_TRUE(pool->submit(counted_task(work)));
    EXPECT_TRUE(eventually([&] { return work->counted.load() == 1; }));
}

// given is passed to start; the other fields are the thread count, maximum and idle time-out the
// pool must report afterwards.
struct SettingsCase {
    TaskPoolSettings given;
    int threads;
    int max_threads;
    int idle_timeout_ms;
};

class TaskPoolSettingsTest : public TaskPoolTest,
                             public testing::WithParamInterface<SettingsCase> {};

TEST_P(TaskPoolSettingsTest, start_holds_the_settings_to_their_bounds) {
    const SettingsCase& c = GetParam();
    ASSERT_TRUE(pool->start(c.given));
    EXPECT_TRUE(eventually([&] { return pool->thread_count() == c.threads; }))
        << pool->thread_count();
    EXPECT_EQ(pool->max_threads(), c.max_threads);
    EXPECT_EQ(pool->idle_timeout_ms(), c.idle_timeout_ms);
    // With no tasks every worker is idle, so the idle count equals the thread count.
    EXPECT_EQ(pool->idle_thread_count(), c.threads);
    EXPECT_TRUE(pool->is_idle());
}

// Per the cases: defaults give 5 threads, a maximum of 5 and 10000 ms; a minimum or maximum below
// 1 becomes 1 and a time-out below 100 ms becomes 100; a maximum below the minimum is raised to
// it, so 3 and 1 give 3 and 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, TaskPoolSettingsTest,
    testing::Values(
        SettingsCase{{}, 5, 5, 10000},
        SettingsCase{{.min_threads = 0, .max_threads = 0, .idle_timeout_ms = 99}, 1, 1, 100},
        SettingsCase{{.min_threads = -2, .idle_timeout_ms = -5}, 1, 1, 100},
        SettingsCase{{.min_threads = 2, .max_threads = 8, .idle_timeout_ms = 250}, 2, 8, 250},
        SettingsCase{{.min_threads = 3, .max_threads = 1}, 3, 3, 10000}));

TEST_F(TaskPoolTest, manager_adds_extra_workers_up_to_the_maximum_and_they_leave_when_idle) {
    ASSERT_TRUE(pool->start({.min_threads = 5, .max_threads = 100, .idle_timeout_ms = 200}));
    // Twice the maximum: 100 tasks hold every worker and 100 stay queued, so the pool grows to 100
    // and no further.
    submit_held(200);

    EXPECT_TRUE(eventually([&] { return pool->thread_count() == 100; })) << pool->thread_count();
    EXPECT_TRUE(eventually([&] { return pool->busy_count() == 100; })) << pool->busy_count();
    EXPECT_EQ(pool->queued_count(), 100);
    EXPECT_EQ(pool->idle_thread_count(), 0);
    EXPECT_FALSE(pool->is_idle());

    // Once released, the queue drains, and the workers beyond the 5 core ones leave after the 200
    // ms idle time-out.
    work->release.set();
    EXPECT_TRUE(eventually([&] { return work->held_finished.load() == 200; }));
    EXPECT_TRUE(eventually([&] { return pool->is_idle(); }));
    EXPECT_TRUE(eventually([&] { return pool->thread_count() == 5; })) << pool->thread_count();
    // Exactly 100 held tasks ran at once, never more than the maximum.
    EXPECT_EQ(work->most_running.load(), 100);
    EXPECT_EQ(pool->max_threads(), 100);

    // Core workers outlast several idle time-outs.
    std::this_thread::sleep_for(600ms);
    EXPECT_EQ(pool->thread_count(), 5);
    EXPECT_EQ(pool->state(), TaskPool::kRunning);
}

// The manager waits about a second for each extra worker to come up; one that
// comes up later still counts against the maximum.
TEST_F(TaskPoolTest, worker_that_comes_up_late_never_takes_the_pool_past_its_maximum) {
    threads->late = 1u << 2;  // the first extra worker, after the manager and the core worker
    ASSERT_TRUE(pool->start({.min_threads = 1, .max_threads = 3}));
    submit_held(10);
    // Having given up on the late worker, the pool asks for the last one it may have.
    ASSERT_TRUE(eventually([&] { return threads->attempts.load() == 1 + 3; }))
        << threads->attempts.load();
    // Released only after the replacement request, so the late worker comes up while the pool
    // already has its maximum of threads asked for.
    threads->late_release.set();
    EXPECT_TRUE(eventually([&] { return pool->busy_count() == 3; })) << pool->busy_count();
    work->release.set();
    EXPECT_TRUE(eventually([&] { return work->held_finished.load() == 10; }));
    // Even with the late worker up, no more than three held tasks ran at once, and no thread was
    // asked for beyond the four requests.
    EXPECT_EQ(work->most_running.load(), 3);
    EXPECT_EQ(threads->attempts.load(), 1 + 3);
    EXPECT_EQ(pool->thread_count(), 3);
}

// mode is passed to stop; queued_tasks_run is how many of the ten queued tasks must have run by
// the time the pool is idle.
struct StopCase {
    int mode;
    int queued_tasks_run;
};

class TaskPoolStopTest : public TaskPoolTest, public testing::WithParamInterface<StopCase> {};

// Two running tasks hold both workers while ten more wait in the queue.
TEST_P(TaskPoolStopTest, stop_finishes_running_tasks_and_runs_or_drops_the_queued_ones) {
    const StopCase& c = GetParam();
    // Each queued task keeps a copy of token, so its use count shows whether every queued task has
    // been destroyed.
    auto token = std::make_shared<int>(0);
    ASSERT_TRUE(pool->start({.min_threads = 2, .max_threads = 2}));
    submit_held(2);
    ASSERT_TRUE(eventually([&] { return pool->busy_count() == 2; }));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(pool->submit([work = work, token] { work->counted.fetch_add(1); }));
    }
    EXPECT_EQ(pool->queued_count(), 10);

    // The two waiting modes and any value below 0 or above 3 make stop wait; the NoWait modes
    // return while the held tasks still run.
    const bool waits = c.mode == TaskPool::kStopDropQueued || c.mode == TaskPool::kStopRunQueued ||
                       c.mode < 0 || c.mode > 3;
    if (waits) {
        // Release the running tasks from inside stop, once it has begun.
        Work* shared = work.get();
        pool->set_message_pump([shared] { shared->release.set(); });
        // With true as the third argument, stop calls the message pump while it waits, and the
        // kIdle state after it shows it returned only once the workers had ended.
        EXPECT_TRUE(pool->stop(c.mode, 0, true));
        EXPECT_EQ(pool->state(), TaskPool::kIdle);
    } else {
        EXPECT_TRUE(pool->stop(c.mode));
        // The held tasks keep the workers, so stop cannot have waited for them.
        EXPECT_EQ(pool->state(), TaskPool::kStopping);
        // A stopping pool refuses new tasks.
        EXPECT_FALSE(pool->submit(counted_task(work)));
        work->release.set();
        EXPECT_TRUE(eventually([&] { return pool->state() == TaskPool::kIdle; }));
    }
    EXPECT_EQ(work->held_finished.load(), 2);
    EXPECT_EQ(work->counted.load(), c.queued_tasks_run);
    // Tasks that were dropped have been destroyed with what they carried.
    EXPECT_EQ(token.use_count(), 1);
    EXPECT_FALSE(pool->submit(counted_task(work)));
}

// 7 and -1 are not among the named modes; the cases expect them to drop the queue and wait, as
// kStopDropQueued does.
INSTANTIATE_TEST_SUITE_P(Modes, TaskPoolStopTest,
                         testing::Values(StopCase{TaskPool::kStopDropQueued, 0},
                                         StopCase{TaskPool::kStopRunQueued, 10},
                                         StopCase{TaskPool::kStopDropQueuedNoWait, 0},
                                         StopCase{TaskPool::kStopRunQueuedNoWait, 10},
                                         StopCase{7, 0}, StopCase{-1, 0}));

// Start waits about a second for its core workers; two that come up later,
// while stop is under way, still find a stop marker each and leave.
TEST_F(TaskPoolTest, stop_ends_core_workers_that_came_up_after_it_counted_the_workers) {
    threads->late = 1u << 3 | 1u << 4;  // after the manager and two core workers
    ASSERT_TRUE(pool->start({.min_threads = 4}));
    // Start returned counting only the two core workers that came up at once, having given up on
    // the two held back.
    ASSERT_EQ(pool->thread_count(), 2);
    submit_held(2);
    ASSERT_TRUE(eventually([&] { return pool->busy_count() == 2; }));

    ThreadLog* log = threads.get();
    Work* shared = work.get();
    // Start gave up on the two late workers; they come up once stop is under way.
    pool->set_message_pump([log, shared] {
        log->late_release.set();
        // begun reaches 5 once the manager, the two prompt core workers and the two late ones have
        // all come up, so the held tasks are released only after the late workers are running.
        if (log->begun.load() == 5) {
            shared->release.set();
        }
    });
    // A true result and kIdle mean the late workers also found stop markers and left within
    // kPatienceMs.
    EXPECT_TRUE(pool->stop(TaskPool::kStopDropQueued, kPatienceMs, true));
    EXPECT_EQ(pool->state(), TaskPool::kIdle);
    EXPECT_EQ(work->held_finished.load(), 2);
}

TEST_F(TaskPoolTest, paused_pool_takes_tasks_and_holds_them_until_resumed) {
    ASSERT_TRUE(pool->start({.min_threads = 2, .max_threads = 2}));
    // A pool that was never paused passes the pause gate at once.
    EXPECT_TRUE(pool->wait_until_resumed(0));
    pool->pause();
    EXPECT_FALSE(pool->wait_until_resumed(0));
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(pool->submit(counted_task(work)));
    }
    // No task may finish while paused, so a 200 ms wait for a finished task fails.
    EXPECT_FALSE(pool->wait_for_finished_task(200));
    EXPECT_EQ(work->counted.load(), 0);
    EXPECT_EQ(pool->queued_count(), 5);
    // Queued tasks keep the pool from being idle even though no worker is busy.
    EXPECT_FALSE(pool->is_idle());

    pool->resume();
    EXPECT_TRUE(pool->wait_until_resumed(0));
    EXPECT_TRUE(eventually([&] { return work->counted.load() == 5; }));
    EXPECT_TRUE(eventually([&] { return pool->is_idle(); }));
}

TEST_F(TaskPoolTest, stop_opens_the_pause_gate) {
    ASSERT_TRUE(pool->start({.min_threads = 2}));
    pool->pause();
    ASSERT_TRUE(pool->submit(counted_task(work)));
    // kStopRunQueued still runs the task queued behind the pause, so stop must open the gate
    // itself.
    EXPECT_TRUE(pool->stop(TaskPool::kStopRunQueued, kPatienceMs));
    EXPECT_EQ(work->counted.load(), 1);
}

TEST_F(TaskPoolTest, pool_that_is_not_running_refuses_tasks_and_settings) {
    int calls = 0;
    EXPECT_FALSE(pool->submit(counted_task(work)));
    // The form with a routine and two arguments is refused too.
    EXPECT_FALSE(pool->submit([](int, int) {}, 1, 2));
    pool->set_max_threads(9);
    pool->set_idle_timeout(500);
    pool->set_stack_size(1 << 20);
    // Setters are ignored while the pool is not running, so every value still reads 0.
    EXPECT_EQ(pool->max_threads(), 0);
    EXPECT_EQ(pool->idle_timeout_ms(), 0);
    EXPECT_EQ(pool->stack_size(), 0u);
    pool->pause();
    EXPECT_FALSE(pool->wait_until_resumed(0));
    pool->signal_task_done();
    EXPECT_FALSE(pool->wait_for_finished_task(0));
    pool->set_message_pump([&] { ++calls; });
    // Even with pumping asked for, a pool that is not running never calls the pump.
    EXPECT_FALSE(pool->wait_for_finished_task(0, true));
    EXPECT_EQ(calls, 0);
    EXPECT_TRUE(pool->is_idle());
    EXPECT_EQ(pool->thread_count(), 0);
    EXPECT_EQ(pool->state(), TaskPool::kIdle);
    EXPECT_TRUE(pool->stop(TaskPool::kStopRunQueued));
    // None of these calls asked for a thread.
    EXPECT_EQ(threads->attempts.load(), 0);
}

TEST_F(TaskPoolTest, running_pool_refuses_an_empty_task) {
    ASSERT_TRUE(pool->start({.min_threads = 1}));
    // An empty routine or an empty task is refused, and nothing is queued.
    EXPECT_FALSE(pool->submit(nullptr, 1, 2));
    EXPECT_FALSE(pool->submit(TaskPool::Task{}));
    EXPECT_EQ(pool->queued_count(), 0);
}

// The routine has no captures, so its result comes back through this global.
std::atomic<int> routine_result{0};

TEST_F(TaskPoolTest, routine_gets_its_two_arguments_in_order) {
    ASSERT_TRUE(pool->start({.min_threads = 1}));
    ASSERT_TRUE(
        pool->submit([](int first, int second) { routine_result = first * 100 + second; }, 6, 7));
    // 6 * 100 + 7 = 607 only when first is 6 and second is 7; swapped, they would give 706.
    EXPECT_TRUE(eventually([] { return routine_result.load() == 607; }));
}

TEST_F(TaskPoolTest, task_carries_its_own_copy_of_a_text) {
    ASSERT_TRUE(pool->start({.min_threads = 1}));
    std::string text = "星河";
    auto seen = std::make_shared<std::string>();
    ASSERT_TRUE(pool->submit([text, seen, work = work] {
        *seen = text;
        work->counted.fetch_add(1);
    }));
    // Changed after submit: the task must see the text as it was when captured.
    text = "changed";
    ASSERT_TRUE(eventually([&] { return work->counted.load() == 1; }));
    EXPECT_EQ(*seen, "星河");
}

TEST_F(TaskPoolTest, setters_hold_their_bounds_while_running) {
    ASSERT_TRUE(pool->start({.min_threads = 1, .max_threads = 4, .idle_timeout_ms = 1000}));
    const struct {
        int given;
        int max_threads;
    } max_cases[] = {{0, 1}, {-5, 1}, {7, 7}, {1, 1}};
    for (const auto& c : max_cases) {
        pool->set_max_threads(c.given);
        EXPECT_EQ(pool->max_threads(), c.max_threads) << c.given;
    }
    const struct {
        int given;
        int timeout_ms;
    } timeout_cases[] = {{99, 100}, {-1, 100}, {100, 100}, {250, 250}};
    for (const auto& c : timeout_cases) {
        pool->set_idle_timeout(c.given);
        EXPECT_EQ(pool->idle_timeout_ms(), c.timeout_ms) << c.given;
    }
    pool->set_stack_size(1 << 20);
    EXPECT_EQ(pool->stack_size(), std::size_t{1} << 20);
}

TEST_F(TaskPoolTest, raising_max_threads_lets_the_manager_add_workers_for_waiting_tasks) {
    ASSERT_TRUE(pool->start({.min_threads = 1, .max_threads = 1}));
    submit_held(3);
    ASSERT_TRUE(eventually([&] { return pool->busy_count() == 1; }));
    EXPECT_EQ(pool->thread_count(), 1);
    // The higher maximum lets the manager add two workers for the two waiting held tasks.
    pool->set_max_threads(3);
    EXPECT_TRUE(eventually([&] { return pool->busy_count() == 3; })) << pool->busy_count();
    EXPECT_EQ(pool->thread_count(), 3);
}

TEST_F(TaskPoolTest, workers_get_the_given_stack_size) {
    ASSERT_TRUE(pool->start({.min_threads = 1, .max_threads = 2, .stack_size = 256 * 1024}));
    EXPECT_EQ(threads->last_stack_size.load(), 256u * 1024);
    ASSERT_TRUE(pool->submit([work = work] {
        // 64 KiB of locals fits in the 256 KiB stack given at start; volatile keeps the writes to
        // the buffer from being left out.
        volatile char buffer[64 * 1024];
        std::memset(const_cast<char*>(buffer), 1, sizeof buffer);
        // Every byte is 1 after the memset, so counted becomes exactly 1.
        work->counted.fetch_add(buffer[100]);
    }));
    EXPECT_TRUE(eventually([&] { return work->counted.load() == 1; }));

    // Only workers asked for after this call get the new size; the second held task makes the
    // manager add one.
    pool->set_stack_size(512 * 1024);
    submit_held(2);
    EXPECT_TRUE(eventually([&] { return pool->thread_count() == 2; }));
    EXPECT_EQ(threads->last_stack_size.load(), 512u * 1024);
}

TEST_F(TaskPoolTest, waiting_for_a_finished_task_sees_tasks_and_signals) {
    ASSERT_TRUE(pool->start({.min_threads = 1}));
    int pumped = 0;
    pool->set_message_pump([&] { ++pumped; });
    EXPECT_FALSE(pool->wait_for_finished_task(0));
    // With pumping asked for, a 30 ms wait calls the pump at least once, even though nothing
    // finishes.
    EXPECT_FALSE(pool->wait_for_finished_task(30, true));
    EXPECT_GE(pumped, 1);
    ASSERT_TRUE(pool->submit(counted_task(work)));
    EXPECT_TRUE(pool->wait_for_finished_task(kPatienceMs, true));
    // signal_task_done makes the next wait succeed without any task finishing.
    pool->signal_task_done();
    EXPECT_TRUE(pool->wait_for_finished_task(0));
}

TEST_F(TaskPoolTest, start_and_stop_pump_messages_only_when_asked) {
    int pumped = 0;
    pool->set_message_pump([&] { ++pumped; });
    ASSERT_TRUE(pool->start({.min_threads = 3}));
    ASSERT_TRUE(pool->stop(TaskPool::kStopDropQueued));
    // Without pump_messages at start and without stop's third argument, the pump is never called.
    EXPECT_EQ(pumped, 0);

    ASSERT_TRUE(pool->start({.min_threads = 3, .pump_messages = true}));
    EXPECT_GE(pumped, 3);  // at least once after each worker
    const int after_start = pumped;
    ASSERT_TRUE(pool->stop(TaskPool::kStopDropQueued, 0, true));
    EXPECT_GT(pumped, after_start);

    // An empty pump with pumping asked for must not keep start from succeeding.
    pool->set_message_pump({});
    EXPECT_TRUE(pool->start({.min_threads = 1, .pump_messages = true}));
}

// The first threads_allowed requests succeed and all later ones are refused; attempts is how many
// requests start must make, and started is its result.
struct FailureCase {
    int threads_allowed;
    int min_threads;
    int attempts;
    bool started;
};

class TaskPoolFailureTest : public TaskPoolTest, public testing::WithParamInterface<FailureCase> {};

// The manager is asked for first, then the core workers one by one.
TEST_P(TaskPoolFailureTest, start_gives_up_after_five_workers_fail_in_a_row) {
    const FailureCase& c = GetParam();
    threads->allowed = c.threads_allowed;
    EXPECT_EQ(pool->start({.min_threads = c.min_threads}), c.started);
    EXPECT_EQ(threads->attempts.load(), c.attempts);
    if (c.started) {
        EXPECT_EQ(pool->state(), TaskPool::kRunning);
        // The manager took one of the allowed requests and is not in thread_count.
        EXPECT_EQ(pool->thread_count(), c.threads_allowed - 1);
        return;
    }
    EXPECT_EQ(pool->state(), TaskPool::kIdle);
    EXPECT_EQ(pool->thread_count(), 0);
    EXPECT_FALSE(pool->submit(counted_task(work)));
    // After a failed start every thread that did come up ends.
    EXPECT_TRUE(eventually([&] { return threads->running.load() == 0; }));

    // Lifting the refusal shows that a failed start leaves the pool able to start again.
    threads->allowed = INT_MAX;
    ASSERT_TRUE(pool->start({.min_threads = 1}));
    ASSERT_TRUE(pool->submit(counted_task(work)));
    EXPECT_TRUE(eventually([&] { return work->counted.load() == 1; }));
}

// 0 allowed fails at the manager after 1 attempt; 1 allowed gives the manager and then five failed
// core workers, 6 attempts; with 3 core workers wanted, 1 + 3 = 4 attempts fail before five in a
// row and start still fails; 3 allowed gives two core workers and then five failures, 8 attempts,
// and start succeeds.
INSTANTIATE_TEST_SUITE_P(Cases, TaskPoolFailureTest,
                         testing::Values(FailureCase{0, 8, 1, false}, FailureCase{1, 8, 6, false},
                                         FailureCase{1, 3, 4, false}, FailureCase{3, 8, 8, true}));

TEST_F(TaskPoolTest, manager_lowers_max_threads_to_the_live_count_after_five_failures) {
    threads->allowed = 3;  // the manager and two core workers
    ASSERT_TRUE(pool->start({.min_threads = 2, .max_threads = 10}));
    submit_held(5);
    // Five refused requests in a row make the manager lower the maximum from 10 to the two live
    // workers, after 3 + 5 requests in all.
    EXPECT_TRUE(eventually([&] { return pool->max_threads() == 2; })) << pool->max_threads();
    EXPECT_EQ(threads->attempts.load(), 3 + 5);
    EXPECT_EQ(pool->thread_count(), 2);
}

TEST_F(TaskPoolTest, destroy_returns_while_tasks_still_run_and_they_finish_afterwards) {
    ASSERT_TRUE(pool->start({.min_threads = 2}));
    submit_held(2);
    ASSERT_TRUE(eventually([&] { return pool->busy_count() == 2; }));
    ASSERT_TRUE(pool->submit(counted_task(work)));

    // Destroying the pool must not wait for the held tasks, and the queued counted task is never
    // run.
    pool.reset();
    EXPECT_GT(threads->running.load(), 0);
    work->release.set();
    EXPECT_TRUE(eventually([&] { return threads->running.load() == 0; }));
    EXPECT_EQ(work->held_finished.load(), 2);
    EXPECT_EQ(work->counted.load(), 0);
}

TEST(TaskPool, destroy_of_a_pool_never_started_makes_no_thread) {
    auto threads = std::make_shared<ThreadLog>();
    {
        TaskPool pool(logged_starter(threads));
        EXPECT_EQ(pool.state(), TaskPool::kIdle);
    }
    // Constructing and destroying alone asks for no thread, not even the manager.
    EXPECT_EQ(threads->attempts.load(), 0);
}

TEST(TaskPool, default_pool_runs_tasks_on_real_threads) {
    // Built without a logged starter, so these tasks run on threads the test does not track.
    TaskPool pool;
    ASSERT_TRUE(pool.start({.min_threads = 2, .max_threads = 3, .pump_messages = true}));
    auto work = std::make_shared<Work>();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(pool.submit(counted_task(work)));
    }
    EXPECT_TRUE(pool.stop(TaskPool::kStopRunQueued, kPatienceMs));
    EXPECT_EQ(work->counted.load(), 20);
}

}  // namespace
