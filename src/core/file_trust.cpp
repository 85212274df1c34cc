/*
 * Decides whether a file can only have been written by this account or by root. file_trust
 * resolves the path and has judge check the real file and then its folder; for a symbolic link it
 * also checks the link's own folder. The first failing check is the answer. readable_by_everyone
 * walks from the file's folder up to "/", checking that others may pass through each folder.
 */
#include "core/file_trust.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>

namespace {

std::string folder_of(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // "/etc/x" gives "/etc", "/x" gives "/", and a bare name gives ".".
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileTrust judge(const std::string& path, bool folder) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        return FileTrust::missing;
    }
    // Owner 0 is root, accepted beside the effective account.
    if (info.st_uid != ::geteuid() && info.st_uid != 0) {
        return folder ? FileTrust::folder_owned_by_other : FileTrust::owned_by_other;
    }
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
        return folder ? FileTrust::folder_writable_by_others : FileTrust::writable_by_others;
    }
    return FileTrust::trusted;
}

}  // namespace

FileTrust file_trust(const std::string& path) {
    struct stat link {};
    if (::lstat(path.c_str(), &link) != 0) {
        return FileTrust::missing;
    }
    char resolved[PATH_MAX];
    // A dangling link passes lstat but fails realpath, and also counts as missing.
    if (!::realpath(path.c_str(), resolved)) {
        return FileTrust::missing;
    }
    const std::string real = resolved;
    for (FileTrust trust : {judge(real, false), judge(folder_of(real), true)}) {
        if (trust != FileTrust::trusted) {
            return trust;
        }
    }
    // Whoever may swap the link may swap the file.
    return S_ISLNK(link.st_mode) ? judge(folder_of(path), true) : FileTrust::trusted;
}

std::string untrusted_file_message(std::string_view what, const std::string& path,
                                   FileTrust trust) {
    std::string why;
    switch (trust) {
        case FileTrust::trusted:
        case FileTrust::missing:
            return {};
        case FileTrust::owned_by_other:
            why = "它属于另一个账户";
            break;
        case FileTrust::writable_by_others:
            why = "其他账户也可以修改它";
            break;
        case FileTrust::folder_owned_by_other:
            why = "它所在的文件夹属于另一个账户";
            break;
        case FileTrust::folder_writable_by_others:
            why = "其他账户也可以修改它所在的文件夹";
            break;
    }
    return std::string(what) + " " + path + " 不可信任：" + why +
           "，程序拒绝使用它。请让这个文件和它所在的文件夹只属于您本人（或 root）、"
           "只有属主可以修改（例如 chmod go-w），然后重新启动程序。";
}

bool readable_by_everyone(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || (info.st_mode & S_IROTH) == 0) {
        return false;
    }
    char resolved[PATH_MAX];
    if (!::realpath(path.c_str(), resolved)) {
        return false;
    }
    // Each folder from the resolved file's own up to "/" must be searchable by others; the first
    // that is not, or that stat fails on, gives false.
    for (std::string folder = folder_of(resolved);; folder = folder_of(folder)) {
        if (::stat(folder.c_str(), &info) != 0 || (info.st_mode & S_IXOTH) == 0) {
            return false;
        }
        if (folder == "/") {
            return true;
        }
    }
}
