/*
 * ReplacingFile writes into a uniquely named temporary file beside its target, and only commit
 * renames it over the target after fsync. Every failure path and the destructor go through
 * discard, which closes and unlinks the temporary. Calls run as construct, then optionally
 * take_owner_and_mode_of, then any number of writes, then commit. ok() turns false at the first
 * failure, and every later step then does nothing.
 */
#include "core/replacing_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#include "core/failure_log.h"

namespace {

// The temporary file sits beside the target, so that the final rename stays
// within one file system, under a short name of its own so that a long target
// name cannot make it too long.
std::string temp_name_in_folder_of(const std::string& path) {
    // The folder keeps its trailing slash, so "/a/b.ini" gives "/a/", and a bare name gives an
    // empty folder: the current directory, where the bare target also lies.
    std::string folder;
    size_t slash = path.rfind('/');
    if (slash != std::string::npos) {
        folder = path.substr(0, slash + 1);
    }
    uint64_t unique = 0;
    if (::getrandom(&unique, sizeof unique, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof unique)) {
        // Uniqueness comes from O_EXCL; this only makes retries rare.
        static std::atomic<uint32_t> counter = 0;
        // Without random bytes the pid fills the upper 32 bits and a per-process counter the lower
        // ones, e.g. pid 0x1f4 and counter 3 give 000001f400000003.
        unique = static_cast<uint64_t>(::getpid()) << 32 | counter++;
    }
    char hex[17];
    std::snprintf(hex, sizeof hex, "%016llx", static_cast<unsigned long long>(unique));
    return folder + ".xinghe-" + hex + ".tmp";
}

}  // namespace

ReplacingFile::ReplacingFile(std::string path, unsigned mode) : path_(std::move(path)) {
    // An empty path opens nothing: fd_ stays -1, so ok() is false and commit reports it with
    // error_ 0 as "write failed".
    if (path_.empty()) {
        return;
    }
    // Only a name clash (EEXIST) earns another try, at most 8 in all; any other open error ends
    // the loop at once.
    for (int attempt = 0; attempt < 8 && fd_ < 0; ++attempt) {
        temp_path_ = temp_name_in_folder_of(path_);
        fd_ = ::open(temp_path_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                     static_cast<mode_t>(mode));
        if (fd_ < 0 && errno != EEXIST) {
            break;
        }
    }
    if (fd_ < 0) {
        error_ = errno;
        // These errors mean the folder refused a new file, which lets a caller fall back to
        // writing the existing file in place.
        folder_refused_ = errno == EACCES || errno == EPERM || errno == EROFS;
        temp_path_.clear();
    }
}

ReplacingFile::~ReplacingFile() {
    discard();
}

bool ReplacingFile::take_owner_and_mode_of(const struct stat& replaced) {
    if (!ok()) {
        return false;
    }
    // Only root may give a file away; anyone else's new file stays theirs.
    [[maybe_unused]] bool owner_kept = ::fchown(fd_, replaced.st_uid, replaced.st_gid) == 0;
    // The 07777 mask keeps the permission, setuid, setgid and sticky bits and drops the file-type
    // bits of st_mode.
    if (::fchmod(fd_, replaced.st_mode & 07777) != 0) {
        error_ = errno;
        failed_ = true;
    }
    return ok();
}

bool ReplacingFile::write(std::string_view bytes) {
    while (ok() && !bytes.empty()) {
        // A short write only advances the view; EINTR retries the same bytes, and any other error
        // ends the loop through ok().
        ssize_t n = ::write(fd_, bytes.data(), bytes.size());
        if (n < 0) {
            if (errno != EINTR) {
                error_ = errno;
                failed_ = true;
            }
            continue;
        }
        bytes.remove_prefix(static_cast<size_t>(n));
    }
    return ok();
}

bool ReplacingFile::commit() {
    if (!ok()) {
        discard();
        report_not_written();
        return false;
    }
    // fd_ is closed even when fsync failed, and the rename runs only if both succeeded.
    bool done = ::fsync(fd_) == 0 || (error_ = errno, false);
    done = (::close(fd_) == 0 || (error_ = errno, false)) && done;
    fd_ = -1;
    if (done && (::rename(temp_path_.c_str(), path_.c_str()) == 0 || (error_ = errno, false))) {
        temp_path_.clear();
        const size_t slash = path_.rfind('/');
        const std::string folder = slash == std::string::npos ? "."
                                   : slash == 0               ? "/"
                                                              : path_.substr(0, slash);
        // Flushing the folder is best effort: the replacement has already happened, so a failure
        // here does not change the result.
        const int folder_fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (folder_fd >= 0) {
            ::fsync(folder_fd);
            ::close(folder_fd);
        }
        return true;
    }
    failed_ = true;
    discard();
    report_not_written();
    return false;
}

void ReplacingFile::report_not_written() const {
    report_failure(FailureArea::file, "file not written: " + path_ + ": " +
                                          (error_ ? std::strerror(error_) : "write failed"));
}

void ReplacingFile::discard() {
    if (fd_ >= 0) {
        ::close(fd_);
        fd_ = -1;
    }
    if (!temp_path_.empty()) {
        ::unlink(temp_path_.c_str());
        temp_path_.clear();
    }
}

bool replace_file_contents(const std::string& path, std::string_view bytes, unsigned mode) {
    ReplacingFile file(path, mode);
    file.write(bytes);
    return file.commit();
}
