/*
 * Connects the tests to the local test services through environment variables. The web host comes
 * from XINGHE_TEST_WEB_HOST, and per-test folders are made under XINGHE_TEST_WEB_ROOT; each fails
 * the current test when its variable is missing. Loopback sockets bound to a kernel-chosen port
 * give a free port number and keep a refusing port reserved.
 */
#include "test_web.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <fstream>

namespace {

const char* services_variable(const char* name) {
    const char* value = std::getenv(name);
    // A null and an empty value both count as unset.
    if (!value || !*value) {
        ADD_FAILURE() << name << " is not set: the test services are not running (run "
                      << "scripts/test, or scripts/services/start and source its env)";
        return nullptr;
    }
    return value;
}

}  // namespace

std::string test_web_host() {
    const char* host = services_variable("XINGHE_TEST_WEB_HOST");
    return host ? host : "";
}

WebFolder::WebFolder() {
    static std::atomic<int> counter{0};
    // The process id plus a process-wide atomic counter keeps names distinct across processes and
    // threads, e.g. "t4100x2" for the second folder of process 4100.
    name_ = "t" + std::to_string(::getpid()) + "x" + std::to_string(++counter);
    // Without the root, path_ stays empty: write then fails its assertion and the destructor
    // removes nothing.
    if (const char* root = services_variable("XINGHE_TEST_WEB_ROOT")) {
        path_ = std::filesystem::path(root) / name_;
        std::filesystem::create_directories(path_);
    }
}

WebFolder::~WebFolder() {
    if (!path_.empty()) {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
}

std::string WebFolder::host() const {
    return test_web_host() + "/" + name_;
}

void WebFolder::write(std::string_view relative_path, std::string_view bytes) const {
    ASSERT_FALSE(path_.empty());
    std::filesystem::path file = path_ / relative_path;
    std::filesystem::create_directories(file.parent_path());
    // Binary mode and the explicit size keep zero bytes and line endings as given.
    std::ofstream(file, std::ios::binary).write(bytes.data(), static_cast<long>(bytes.size()));
}

int bound_loopback_socket(int& port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // The port stays 0 from the zero-initialisation, so bind picks a free port, which getsockname
    // then reads back.
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        ADD_FAILURE() << "no loopback port could be bound";
        if (fd >= 0) {
            ::close(fd);
        }
        return -1;
    }
    port = ntohs(address.sin_port);
    return fd;
}

RefusingPort::RefusingPort() {
    // The socket is bound but never listening, so connections are refused. If binding fails, fd_
    // is -1 and port_ stays 0.
    fd_ = bound_loopback_socket(port_);
}

RefusingPort::~RefusingPort() {
    ::close(fd_);
}
