#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

// Root passes every permission check; for the checks of a test to mean
// anything it acts as an ordinary user (nobody, 65534) while this lives.
class AsOrdinaryUser {
public:
    AsOrdinaryUser() {
        if (::geteuid() == 0) {
            switched_ = ::seteuid(65534) == 0;
        }
    }
    ~AsOrdinaryUser() {
        if (switched_ && ::seteuid(0) != 0) {
            std::abort();
        }
    }
    AsOrdinaryUser(const AsOrdinaryUser&) = delete;
    AsOrdinaryUser& operator=(const AsOrdinaryUser&) = delete;

    bool bound_by_permissions() const { return ::geteuid() != 0; }

private:
    bool switched_ = false;
};

// The permission bits of a file.
inline mode_t mode_of(const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    return info.st_mode & 07777;
}
