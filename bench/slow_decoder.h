#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// A decoding service on a loopback port that answers every request a fixed
// time after it came, each on a thread of its own, however many come at
// once: what a lookup's own share of its time is measured against. (PHP's
// built-in web server, which stands in for the service in the tests, may
// take two connections that come in the same instant into one worker and
// answer the second only after the first.) Counts the most requests it held
// at once.
class SlowDecoder {
public:
    SlowDecoder(std::chrono::milliseconds delay, std::string reply)
        : delay_(delay), reply_(std::move(reply)) {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (::bind(listener_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
            ::listen(listener_, 64) != 0) {
            return;
        }
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
        accepting_ = std::thread([this] { accept_all(); });
    }
    ~SlowDecoder() {
        stopping_ = true;
        ::shutdown(listener_, SHUT_RDWR);
        if (accepting_.joinable()) {
            accepting_.join();
        }
        std::lock_guard lock(mutex_);
        for (std::thread& answer : answers_) {
            answer.join();
        }
        ::close(listener_);
    }
    SlowDecoder(const SlowDecoder&) = delete;
    SlowDecoder& operator=(const SlowDecoder&) = delete;

    // host:port, 0 when it could not listen.
    std::string host() const { return "127.0.0.1:" + std::to_string(port_); }
    int port() const { return port_; }
    int most_at_once() const { return most_at_once_; }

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
            std::lock_guard lock(mutex_);
            answers_.emplace_back([this, client] { answer(client); });
        }
    }

    // Reads the request's head and body, waits, answers and closes.
    void answer(int client) {
        const int now = ++at_once_;
        int most = most_at_once_;
        while (now > most && !most_at_once_.compare_exchange_weak(most, now)) {
        }
        std::string request;
        char buffer[4096];
        size_t head_end = std::string::npos;
        size_t body_length = 0;
        for (;;) {
            if (head_end != std::string::npos && request.size() >= head_end + 4 + body_length) {
                break;
            }
            const ssize_t n = ::read(client, buffer, sizeof buffer);
            if (n <= 0) {
                break;
            }
            request.append(buffer, static_cast<size_t>(n));
            if (head_end == std::string::npos &&
                (head_end = request.find("\r\n\r\n")) != std::string::npos) {
                std::string head = request.substr(0, head_end);
                std::transform(head.begin(), head.end(), head.begin(),
                               [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
                const size_t field = head.find("content-length:");
                if (field != std::string::npos) {
                    body_length = std::strtoul(head.c_str() + field + 15, nullptr, 10);
                }
            }
        }
        std::this_thread::sleep_for(delay_);
        const std::string response =
            "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
            std::to_string(reply_.size()) + "\r\nConnection: close\r\n\r\n" + reply_;
        --at_once_;
        if (::write(client, response.data(), response.size()) < 0) {
            // The client went: nothing to answer.
        }
        ::close(client);
    }

    std::chrono::milliseconds delay_;
    std::string reply_;
    int listener_ = -1;
    int port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> at_once_{0};
    std::atomic<int> most_at_once_{0};
    std::mutex mutex_;
    std::thread accepting_;
    std::vector<std::thread> answers_;
};
