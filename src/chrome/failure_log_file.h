#pragma once

#include <QLoggingCategory>
#include <QString>

// The support log: the core's failure reports go out through the logging
// categories below, and every warning of a "xinghe." category is appended
// to one file of bounded size. Message boxes are not affected.

Q_DECLARE_LOGGING_CATEGORY(lcDatabase)  // "xinghe.db"
Q_DECLARE_LOGGING_CATEGORY(lcHttp)      // "xinghe.http"
Q_DECLARE_LOGGING_CATEGORY(lcFile)      // "xinghe.file"

// Past this size the log is moved to "<name>.1" (replacing the older one)
// and begun again, so at most twice this stays on disk.
inline constexpr qint64 kFailureLogLimitBytes = 512 * 1024;

// $XDG_STATE_HOME/xinghe/failure.log (~/.local/state/xinghe/failure.log).
QString default_failure_log_path();

// Sends the core's reports to the categories and writes their warnings to
// the file at path (its folder made, owner only, when missing); messages
// also go on to the handler that was installed before. Call once, early.
void install_failure_log(const QString& path, qint64 limit_bytes = kFailureLogLimitBytes);
// Stops writing the file and takes the core's reports back (tests).
void remove_failure_log();
