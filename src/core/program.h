#pragma once

// The process around the windows: its program-wide objects and its end.

struct Session;
class TaskPool;

// Creates the program-wide objects (the empty Session and the unstarted
// task pool) and with them the exit clean-up, which runs once whenever the
// process ends: it releases the session's texts and destroys the task pool
// without waiting for its workers. Call it first thing in main.
void register_exit_cleanup();

// The program's one task pool: created unstarted at process start, started
// when the main window is entered, destroyed by the exit clean-up.
TaskPool& task_pool();

// Ends the process at once with exit code 0; the exit clean-up still runs.
[[noreturn]] void end_program();

// Sees the session as the exit clean-up starts on it (tests show that it is
// still whole then). nullptr to stop.
void set_exit_cleanup_observer(void (*observer)(const Session& session));
