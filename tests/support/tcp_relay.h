#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A loopback TCP relay to a server port that keeps every byte it passes on,
// both ways: what anyone on the network path between client and server
// could read. It listens on listen_address (any 127.x.y.z address reaches
// this machine), so a client may also reach the server under another name.
class TcpRelay {
public:
    TcpRelay(int target_port, const char* listen_address = "127.0.0.1")
        : target_port_(target_port) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, listen_address, &address.sin_addr);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 16) != 0) {
            return;
        }
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        accepting_ = std::thread([this] { accept_all(); });
    }
    ~TcpRelay() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (accepting_.joinable()) {
            accepting_.join();
        }
        for (std::thread& pipe : pipes_) {
            pipe.join();
        }
        ::close(listener_);
    }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    int port() const { return port_; }
    // Each of the next `connections` connections through the relay is cut
    // off, both ends closed, once `server_bytes` have come from the server
    // on it: a link that breaks half-way through an answer.
    void cut_after(size_t server_bytes, int connections) {
        cut_bytes_ = server_bytes;
        cuts_left_ = connections;
    }
    std::string captured() {
        std::lock_guard lock(mutex_);
        return captured_;
    }

private:
    void accept_all() {
        for (;;) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0 || stopping_) {
                if (client >= 0) {
                    ::close(client);
                }
                return;
            }
            const size_t cut = cuts_left_.fetch_sub(1) > 0 ? cut_bytes_.load() : 0;
            pipes_.emplace_back([this, client, cut] { pass(client, cut); });
        }
    }
    // cut: the server's bytes after which the connection is cut off; 0 never.
    void pass(int client, size_t cut) {
        const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(target_port_));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(server, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            pollfd ends[2] = {{client, POLLIN, 0}, {server, POLLIN, 0}};
            char buffer[16384];
            size_t from_server = 0;
            while (!stopping_) {
                if (::poll(ends, 2, 100) <= 0) {
                    continue;
                }
                const int from = (ends[0].revents != 0) ? 0 : 1;
                const ssize_t n = ::read(ends[from].fd, buffer, sizeof buffer);
                if (n <= 0) {
                    break;
                }
                {
                    std::lock_guard lock(mutex_);
                    captured_.append(buffer, static_cast<size_t>(n));
                }
                if (::write(ends[1 - from].fd, buffer, static_cast<size_t>(n)) != n) {
                    break;
                }
                if (from == 1 && cut > 0 && (from_server += static_cast<size_t>(n)) >= cut) {
                    break;
                }
            }
        }
        ::close(server);
        ::close(client);
    }

    int target_port_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<size_t> cut_bytes_{0};
    std::atomic<int> cuts_left_{0};
    std::mutex mutex_;
    std::string captured_;
    std::thread accepting_;
    std::vector<std::thread> pipes_;
};
