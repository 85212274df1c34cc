#pragma once

#include <string>
#include <string_view>

// Whether a file the program takes orders from (deployment settings, a
// program it starts) can only have been written by this account or by root.
enum class FileTrust {
    trusted,
    missing,
    owned_by_other,             // the file belongs to another account
    writable_by_others,         // its group or everyone may change it
    folder_owned_by_other,      // its folder belongs to another account
    folder_writable_by_others,  // its group or everyone may add or swap files there
};

// The file and its folder must belong to this account (the effective one)
// or to root and be writable by nobody else. A symbolic link is judged by
// the file it leads to and that file's folder, and by its own folder.
FileTrust file_trust(const std::string& path);

// Why a file was not used and what to do, naming it: what is the kind of
// file ("部署设置文件", "更新程序").
std::string untrusted_file_message(std::string_view what, const std::string& path, FileTrust trust);

// Whether every local account may read the file: it is readable by others
// and every folder above it may be passed through by others.
bool readable_by_everyone(const std::string& path);
