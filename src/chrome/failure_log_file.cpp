/*
 * Routes the core's failure reports into Qt logging categories and appends their warnings to a
 * size-capped file. install_failure_log records the path and limit and installs handle_message
 * once, chaining to the handler installed before it. It then points the failure sink at
 * to_category, whose qCWarning output reaches handle_message. All state lives in one
 * function-local LogFile guarded by its mutex, since messages can come from any thread.
 * remove_failure_log undoes the sink first, then the handler.
 */
#include "chrome/failure_log_file.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QMutexLocker>

#include "core/failure_log.h"

Q_LOGGING_CATEGORY(lcDatabase, "xinghe.db")
Q_LOGGING_CATEGORY(lcHttp, "xinghe.http")
Q_LOGGING_CATEGORY(lcFile, "xinghe.file")

namespace {

// installed prevents a second install, which would make previous point to handle_message itself
// and recurse forever.
struct LogFile {
    QMutex mutex;
    QString path;
    qint64 limit = kFailureLogLimitBytes;
    QtMessageHandler previous = nullptr;
    bool installed = false;
};

LogFile& log_file() {
    static LogFile file;
    return file;
}

void to_category(FailureArea area, const std::string& message) {
    const QString text = QString::fromStdString(message);
    switch (area) {
        case FailureArea::database:
            qCWarning(lcDatabase).noquote() << text;
            break;
        case FailureArea::http:
            qCWarning(lcHttp).noquote() << text;
            break;
        case FailureArea::file:
            qCWarning(lcFile).noquote() << text;
            break;
    }
}

void append_line(LogFile& log, const QByteArray& line) {
    QFileInfo info(log.path);
    // For example, with a 524,288-byte limit, a 524,200-byte file and a 100-byte line, 524,300
    // exceeds the limit, so the file becomes ".1" and the line starts a fresh file.
    if (info.exists() && info.size() + line.size() > log.limit) {
        const QString older = log.path + QStringLiteral(".1");
        QFile::remove(older);
        QFile::rename(log.path, older);
    }
    QFile file(log.path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append)) {
        return;  // the log cannot report its own failure anywhere better
    }
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    file.write(line);
}

void handle_message(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    LogFile& log = log_file();
    // Only warnings and worse from "xinghe." categories are written. The line is formatted before
    // the lock is taken, and installed is checked again under the lock, because remove_failure_log
    // may have run meanwhile.
    if (type != QtDebugMsg && type != QtInfoMsg && context.category &&
        qstrncmp(context.category, "xinghe.", 7) == 0) {
        const QByteArray line = QDateTime::currentDateTime().toString(Qt::ISODate).toUtf8() + ' ' +
                                context.category + ": " + message.toUtf8() + '\n';
        QMutexLocker lock(&log.mutex);
        if (log.installed) {
            append_line(log, line);
        }
    }
    if (log.previous) {
        log.previous(type, context, message);
    }
}

}  // namespace

QString default_failure_log_path() {
    QString state_home = qEnvironmentVariable("XDG_STATE_HOME");
    // An empty or relative XDG_STATE_HOME is ignored in favour of ~/.local/state.
    if (state_home.isEmpty() || !QDir::isAbsolutePath(state_home)) {
        state_home = QDir::homePath() + QStringLiteral("/.local/state");
    }
    return state_home + QStringLiteral("/xinghe/failure.log");
}

void install_failure_log(const QString& path, qint64 limit_bytes) {
    LogFile& log = log_file();
    QDir folder = QFileInfo(path).absoluteDir();
    // Permissions are set only on a folder made here; an existing folder keeps its own.
    if (!folder.exists() && folder.mkpath(QStringLiteral("."))) {
        QFile::setPermissions(folder.absolutePath(), QFileDevice::ReadOwner |
                                                         QFileDevice::WriteOwner |
                                                         QFileDevice::ExeOwner);
    }
    {
        QMutexLocker lock(&log.mutex);
        log.path = path;
        log.limit = limit_bytes;
        if (!log.installed) {
            log.previous = qInstallMessageHandler(handle_message);
            log.installed = true;
        }
    }
    // The sink is set after the handler, so the very first report already reaches the file.
    set_failure_sink(to_category);
}

void remove_failure_log() {
    set_failure_sink(nullptr);
    LogFile& log = log_file();
    QMutexLocker lock(&log.mutex);
    if (log.installed) {
        qInstallMessageHandler(log.previous);
        log.previous = nullptr;
        log.installed = false;
    }
}
