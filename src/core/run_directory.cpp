/*
 * Choosing the run directory is split in two: gathering the places (environment variables and the
 * executable's folder via /proc/self/exe), then a pure decision on them, so find_run_directory can
 * be followed with made-up places. run_directory, run_file and updater_path gather the places
 * afresh on every call. Only prepare_run_directory creates anything: the private data folder and
 * its copy of version.json.
 */
#include "core/run_directory.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "core/failure_log.h"
#include "core/replacing_file.h"

#ifndef XINGHE_INSTALLED_DATA_FROM_BIN
// Both paths are relative to the program's folder, and a build can define them otherwise.
#define XINGHE_INSTALLED_DATA_FROM_BIN "../share/xinghe"
#endif
#ifndef XINGHE_INSTALLED_UPDATER_FROM_BIN
#define XINGHE_INSTALLED_UPDATER_FROM_BIN "../lib/xinghe/updata"
#endif

namespace {

std::string without_trailing_slashes(std::string path) {
    // The loop stops at one character, so "/" stays "/" and "/a//" becomes "/a".
    while (path.size() > 1 && path.back() == '/') {
        path.pop_back();
    }
    return path;
}

std::string program_folder() {
    char buffer[4096];
    // readlink adds no NUL, hence one byte less than the buffer and the explicit length; on
    // failure the current directory is used.
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n <= 0) {
        return ".";
    }
    std::string exe(buffer, static_cast<size_t>(n));
    size_t slash = exe.rfind('/');
    return slash == 0 ? "/" : exe.substr(0, slash);
}

std::string joined(const std::string& folder, std::string_view name) {
    std::string path = folder;
    // An empty folder yields a path from the root: an unset HOME gives "/.local/share".
    if (path.empty() || path.back() != '/') {
        path += '/';
    }
    return path + std::string(name);
}

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value ? value : "";
}

// Whole file, or nullopt-like false when it cannot be read.
bool read_bytes(const std::string& path, std::string& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        return false;
    }
    std::ostringstream out;
    out << in.rdbuf();
    bytes = out.str();
    return true;
}

bool make_private_folder(const std::string& path) {
    if (::mkdir(path.c_str(), 0700) == 0) {
        return true;
    }
    if (errno == ENOENT) {
        // $XDG_DATA_HOME itself may not exist yet on a fresh account.
        size_t slash = path.rfind('/');
        // Parents are made the same way, each with mode 0700; a path without a parent, or directly
        // under the root, stops the climb.
        if (slash == std::string::npos || slash == 0 ||
            !make_private_folder(path.substr(0, slash))) {
            return false;
        }
        // Once the parents exist the folder is made again, and EEXIST at this point counts as
        // success.
        return ::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST;
    }
    struct stat info;
    // Any other error fails; an existing path succeeds only when it is a directory (stat follows a
    // link).
    return errno == EEXIST && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

RunDirectoryPlaces current_run_directory_places() {
    RunDirectoryPlaces places;
    places.run_dir_variable = environment("XINGHE_RUN_DIR");
    places.program_folder = program_folder();
    places.installed_version_file =
        joined(joined(places.program_folder, XINGHE_INSTALLED_DATA_FROM_BIN), "version.json");
    places.data_home = environment("XDG_DATA_HOME");
    // XDG base directories: a relative one is ignored.
    if (places.data_home.empty() || places.data_home.front() != '/') {
        places.data_home = joined(environment("HOME"), ".local/share");
    }
    return places;
}

std::string find_run_directory(const RunDirectoryPlaces& places) {
    if (!places.run_dir_variable.empty()) {
        return without_trailing_slashes(places.run_dir_variable);
    }
    if (file_exists(joined(places.program_folder, "version.json"))) {
        return places.program_folder;
    }
    return joined(places.data_home, kProgramFolderName);
}

std::string prepare_run_directory(const RunDirectoryPlaces& places) {
    const std::string folder = find_run_directory(places);
    // An XINGHE_RUN_DIR folder or a portable program folder is used as it is: nothing is made or
    // written there.
    if (!places.run_dir_variable.empty() || folder == places.program_folder) {
        return folder;
    }
    if (!make_private_folder(folder)) {
        // Writes there then fail quietly, as in any folder that cannot be written.
        report_failure(FailureArea::file, "the run directory " + folder + " could not be made");
        return folder;
    }
    std::string installed;
    std::string present;
    const std::string version_file = joined(folder, "version.json");
    // version.json is rewritten only when the installed copy can be read and the user's copy is
    // missing, unreadable or holds other bytes; replace_file_contents reports a failed write
    // itself.
    if (read_bytes(places.installed_version_file, installed) &&
        !(read_bytes(version_file, present) && present == installed)) {
        replace_file_contents(version_file, installed, 0600);
    }
    return folder;
}

std::string run_directory() {
    return find_run_directory(current_run_directory_places());
}

std::string run_file(std::string_view name) {
    return joined(run_directory(), name);
}

std::string updater_path() {
    const RunDirectoryPlaces places = current_run_directory_places();
    const std::string installed = joined(places.program_folder, XINGHE_INSTALLED_UPDATER_FROM_BIN);
    const std::string folder = find_run_directory(places);
    // Any program the user runs may write to the user's own data folder:
    // an installed program never starts an updater from there.
    if (folder == joined(places.data_home, kProgramFolderName)) {
        return installed;
    }
    const std::string beside = joined(folder, "updata");
    return file_exists(beside) ? beside : installed;
}

bool file_exists(const std::string& path) {
    struct stat info;
    // stat follows symbolic links, so a link to a regular file counts; folders and other kinds do
    // not.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}
