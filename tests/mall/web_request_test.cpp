/*
 * Sends real requests with web_request to the local test web server, whose /test/request route
 * echoes what it received. parse_echo splits that echo into a Received record, so tests can check
 * the request line, header order and body. As the tests use them, the positional arguments after
 * the URL are: method index, body text, cookies to send, received cookies, extra headers, response
 * headers, a flag that keeps redirects from being followed, body bytes, a proxy, a flag for
 * merging cookies, WebLimits and the WebEnd result. BlackHole gives a port whose connections hang,
 * and the limits and a stop flag bound how long a request may wait.
 */
#include "mall/web_request.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "../update/test_web.h"

namespace {

// What the local server's /test/request received: request line, header
// lines in their order, "", body.
struct Received {
    std::string request_line;
    std::vector<std::string> headers;
    std::string body;

    // The value of the header line named exactly so; "" when absent.
    std::string header(std::string_view name) const {
        const std::string start = std::string(name) + ": ";
        for (const std::string& line : headers) {
            if (line.rfind(start, 0) == 0) {
                return line.substr(start.size());
            }
        }
        return {};
    }
    // Unlike header, only the colon is required after the name, so a line with no space still
    // counts as present.
    bool has(std::string_view name) const {
        const std::string start = std::string(name) + ":";
        for (const std::string& line : headers) {
            if (line.rfind(start, 0) == 0) {
                return true;
            }
        }
        return false;
    }
    // Where the line stands among the header lines; -1 when absent.
    int place(std::string_view line) const {
        // Matches the whole line, with its case and spacing.
        for (size_t i = 0; i < headers.size(); ++i) {
            if (headers[i] == line) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
};

// Cuts at the first blank line: the body is everything after it, or empty when there is none, in
// which case the whole reply is the head. The head is split at CRLF, and the first line is the
// request line. Trace for the head "A\r\nB": A ends at 1, start moves to 3, B runs to size 4, then
// start 6 ends the loop. An empty head still yields one empty request line.
Received parse_echo(const std::string& reply) {
    Received r;
    const size_t blank = reply.find("\r\n\r\n");
    const std::string head = reply.substr(0, blank);
    r.body = blank == std::string::npos ? "" : reply.substr(blank + 4);
    size_t start = 0;
    bool first = true;
    while (start <= head.size()) {
        size_t end = head.find("\r\n", start);
        if (end == std::string::npos) {
            end = head.size();
        }
        std::string line = head.substr(start, end - start);
        if (first) {
            r.request_line = line;
            first = false;
        } else {
            r.headers.push_back(line);
        }
        start = end + 2;
    }
    return r;
}

// test_web_host gives the host and port joined by a colon, as url_parts_reach_the_server splits
// it.
std::string url(std::string_view path) {
    return "http://" + test_web_host() + std::string(path);
}

// A loopback port whose connections hang as behind a firewall that drops
// packets: its one-place queue is full and it never accepts.
class BlackHole {
public:
    BlackHole() {
        // port_ is only ever set through this call, and url() depends on it.
        listener_ = bound_loopback_socket(port_);
        ::listen(listener_, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        address.sin_port = htons(static_cast<uint16_t>(port_));
        const socklen_t length = sizeof address;
        // The non-blocking connects return at once, and the sleep gives them time to occupy the
        // queue before a test connects.
        for (int& filler : fillers_) {
            filler = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
            ::connect(filler, reinterpret_cast<sockaddr*>(&address), length);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    // Closes the fillers before the listener, which frees the queue and then the port.
    ~BlackHole() {
        for (int filler : fillers_) {
            ::close(filler);
        }
        ::close(listener_);
    }
    // Copying is forbidden because a copy would close the same descriptors a second time.
    BlackHole(const BlackHole&) = delete;
    BlackHole& operator=(const BlackHole&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }

private:
    int listener_;
    int port_;
    int fillers_[3];
};

// Indexes 9 and -1 lie outside the verb table and go out as GET. A GET carries no body even when
// body text is given, while POST, PUT and DELETE send it.
TEST(WebRequest, methods_by_index_with_their_bodies) {
    const struct {
        int method;
        const char* line_start;
        const char* body;
    } cases[] = {
        {0, "GET /test/request ", ""},       {9, "GET /test/request ", ""},
        {-1, "GET /test/request ", ""},      {1, "POST /test/request ", "data=x"},
        {3, "PUT /test/request ", "data=x"}, {5, "DELETE /test/request ", "data=x"},
    };
    for (const auto& c : cases) {
        const Received r = parse_echo(web_request(url("/test/request"), c.method, "data=x"));
        EXPECT_EQ(r.request_line.rfind(c.line_start, 0), 0u) << c.method << ": " << r.request_line;
        EXPECT_EQ(r.body, c.body) << c.method;
    }
}

TEST(WebRequest, a_post_sends_the_four_default_lines_in_order_and_writes_them_back) {
    const std::string target = url("/test/request");
    std::string headers;
    const Received r =
        parse_echo(web_request(target, 1, "data=a:0:{}", nullptr, nullptr, &headers));
    // The headers argument is written back holding the four default lines in the order they were
    // sent.
    EXPECT_EQ(headers, "Accept: */*\r\nReferer: " + target +
                           "\r\nAccept-Language: zh-cn\r\nContent-Type: "
                           "application/x-www-form-urlencoded");
    const int accept = r.place("Accept: */*");
    const int referer = r.place("Referer: " + target);
    const int language = r.place("Accept-Language: zh-cn");
    const int type = r.place("Content-Type: application/x-www-form-urlencoded");
    EXPECT_GE(accept, 0);
    EXPECT_GT(referer, accept);
    EXPECT_GT(language, referer);
    EXPECT_GT(type, language);
    EXPECT_EQ(r.header("User-Agent"), kWebAgent);
    EXPECT_EQ(r.body, "data=a:0:{}");
    EXPECT_FALSE(r.has("Expect"));
}

// Methods 0, 3 and 4 carry no Content-Type, even though PUT still sends a body, and Accept keeps
// its default.
TEST(WebRequest, only_a_post_gets_the_form_type) {
    for (int method : {0, 3, 4}) {
        const Received r = parse_echo(web_request(url("/test/request"), method, "x=1"));
        EXPECT_FALSE(r.has("Content-Type")) << method;
        EXPECT_EQ(r.header("Accept"), "*/*") << method;
    }
}

// Every given line, User-Agent included, takes the place of its default.
TEST(WebRequest, lines_given_are_not_doubled) {
    std::string headers =
        "Accept: text/plain\r\nReferer: http://r/\r\nAccept-Language: en\r\nContent-Type: "
        "text/x\r\nUser-Agent: Probe/1";
    const Received r =
        parse_echo(web_request(url("/test/request"), 1, "b", nullptr, nullptr, &headers));
    // The server joins repeated names with ", ": one value each means one line each.
    EXPECT_EQ(r.header("Accept"), "text/plain");
    EXPECT_EQ(r.header("Referer"), "http://r/");
    EXPECT_EQ(r.header("Accept-Language"), "en");
    EXPECT_EQ(r.header("Content-Type"), "text/x");
    EXPECT_EQ(r.header("User-Agent"), "Probe/1");
}

// A lower-case name does not count as present, so the default line is added after it. Both lines
// are written back, and both values reach the server.
TEST(WebRequest, a_name_in_other_case_gets_the_default_line_as_well) {
    std::string headers = "accept-language: en";
    const Received r =
        parse_echo(web_request(url("/test/request"), 0, {}, nullptr, nullptr, &headers));
    EXPECT_NE(headers.find("accept-language: en\r\n"), std::string::npos);
    EXPECT_NE(headers.find("\r\nAccept-Language: zh-cn"), std::string::npos);
    // Both values arrived (the server folds names of either case together).
    std::string all;
    for (const std::string& line : r.headers) {
        all += line + "\n";
    }
    EXPECT_NE(all.find("en"), std::string::npos);
    EXPECT_NE(all.find("zh-cn"), std::string::npos);
}

// The cookies argument may come with or without a leading "Cookie: "; either way the single Cookie
// line carries only the pairs.
TEST(WebRequest, cookie_lines) {
    const struct {
        const char* cookies;
        const char* line;
    } cases[] = {{"a=1", "a=1"}, {"Cookie: a=1; b=2", "a=1; b=2"}};
    for (const auto& c : cases) {
        std::string cookies = c.cookies;
        const Received r = parse_echo(web_request(url("/test/request"), 0, {}, &cookies));
        EXPECT_EQ(r.header("Cookie"), c.line) << c.cookies;
    }
}

// A URL without a scheme goes out as http to the same host. In the second case the Host line is
// lower-cased, while the path and query keep their case.
TEST(WebRequest, url_parts_reach_the_server) {
    const std::string host = test_web_host();
    const std::string port = host.substr(host.find(':') + 1);
    const struct {
        std::string url;
        std::string line;
        std::string host_header;
    } cases[] = {
        {host + "/test/request", "GET /test/request HTTP/1.1", host},
        {"http://LOCALHOST:" + port + "/test/request/MiXed/Path?Q=Ab&x=Y",
         "GET /test/request/MiXed/Path?Q=Ab&x=Y HTTP/1.1", "localhost:" + port},
    };
    for (const auto& c : cases) {
        const Received r = parse_echo(web_request(c.url));
        EXPECT_EQ(r.request_line, c.line) << c.url;
        EXPECT_EQ(r.header("Host"), c.host_header) << c.url;
    }
}

// First call: nothing to send, so received holds the Set-Cookie values as read. Second call: the
// sent a=5 and c=3 merge with them, a=1 replaces a=5, and the result lands in both received and
// cookies. Third call: with merging off, received gets the plain values and cookies keeps what was
// sent.
TEST(WebRequest, raw_headers_received_cookies_and_the_merge) {
    std::string response_headers;
    std::string received;
    web_request(url("/test/set-cookies"), 0, {}, nullptr, &received, nullptr, &response_headers);
    EXPECT_EQ(response_headers.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << response_headers;
    EXPECT_NE(response_headers.find("\r\nSet-Cookie: a=1; path=/\r\n"), std::string::npos);
    EXPECT_EQ(received, "a=1; b=2");

    std::string cookies = "a=5; c=3";
    web_request(url("/test/set-cookies"), 0, {}, &cookies, &received);
    EXPECT_EQ(received, "a=1; b=2; c=3");
    EXPECT_EQ(cookies, "a=1; b=2; c=3");

    cookies = "a=5; c=3";
    web_request(url("/test/set-cookies"), 0, {}, &cookies, &received, nullptr, nullptr, false,
                nullptr, {}, false);
    EXPECT_EQ(received, "a=1; b=2");
    EXPECT_EQ(cookies, "a=5; c=3");
}

// With the flag true the 302 reply itself comes back, with the body "moved". With it false the
// redirect is followed, and the response headers are those of the final 200 reply.
TEST(WebRequest, redirects_followed_unless_forbidden) {
    const std::string target = url("/test/redirect?to=/test/request");
    std::string response_headers;
    EXPECT_EQ(web_request(target, 0, {}, nullptr, nullptr, nullptr, &response_headers, true),
              "moved");
    EXPECT_EQ(web_response_status(response_headers), 302);
    const Received r =
        parse_echo(web_request(target, 0, {}, nullptr, nullptr, nullptr, &response_headers, false));
    EXPECT_EQ(r.request_line, "GET /test/request HTTP/1.1");
    EXPECT_EQ(web_response_status(response_headers), 200);
}

// The host ends in .invalid, so the request can only arrive through the proxy, which sees the full
// URL in the request line.
TEST(WebRequest, goes_through_the_proxy_given) {
    // The local server answers a proxy's absolute-form request line as well.
    const Received r =
        parse_echo(web_request("http://xinghe.invalid/test/request?via=proxy", 0, {}, nullptr,
                               nullptr, nullptr, nullptr, false, nullptr, test_web_host()));
    EXPECT_EQ(r.request_line, "GET http://xinghe.invalid/test/request?via=proxy HTTP/1.1");
}

// Non-empty body bytes are sent instead of the body text; an empty bytes buffer is filled with the
// body text instead.
TEST(WebRequest, body_bytes_go_before_the_body_text) {
    std::string bytes("a\0b", 3);
    const Received r = parse_echo(web_request(url("/test/request"), 1, "ignored", nullptr, nullptr,
                                              nullptr, nullptr, false, &bytes));
    EXPECT_EQ(r.body, std::string("a\0b", 3));
    std::string empty;
    web_request(url("/test/request"), 1, "filled", nullptr, nullptr, nullptr, nullptr, false,
                &empty);
    EXPECT_EQ(empty, "filled");
}

// When the connection is refused, the result is empty and every in-out argument keeps its value,
// the headers text included, so nothing from the failed attempt is written back.
TEST(WebRequest, nothing_reachable_gives_empty_bytes_and_leaves_the_arguments) {
    std::string headers = "X-A: 1";
    std::string response_headers = "before";
    std::string received = "before";
    std::string cookies = "a=1";
    RefusingPort refusing;
    const std::string target = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x";
    EXPECT_EQ(web_request(target, 1, "data=x", &cookies, &received, &headers, &response_headers),
              "");
    EXPECT_EQ(headers, "X-A: 1");
    EXPECT_EQ(response_headers, "before");
    EXPECT_EQ(received, "before");
    EXPECT_EQ(cookies, "a=1");
}

// Under WebLimits{1000, 50} the stalled service yields an empty reply and unanswered, and the
// whole call ends in under five seconds.
TEST(WebRequest, a_stalled_service_is_given_up_within_the_bound) {
    const auto start = std::chrono::steady_clock::now();
    std::string response_headers;
    // end starts as complete, so reading unanswered afterwards proves that web_request set it.
    WebEnd end = WebEnd::complete;
    const std::string reply =
        web_request(url("/test/slow/unserialize.php"), 1, "data=a:0:{}", nullptr, nullptr, nullptr,
                    &response_headers, false, nullptr, {}, true, WebLimits{1000, 50}, &end);
    EXPECT_EQ(reply, "");
    EXPECT_EQ(end, WebEnd::unanswered);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
}

// One MiB, 1048576 bytes: the body bound the next cases are built around.
constexpr size_t kMiB = size_t{1} << 20;

// A bound of 0 means no body bound, so the kMiB + 1 body then arrives whole. With the bound at
// kMiB, an announced length one byte over it is refused before reading, while an unannounced body
// is read up to the bound and cut. Complete cases must return exactly body_at_most bytes.
TEST(WebRequest, how_a_request_ended_and_the_body_bound) {
    const std::string size = std::to_string(kMiB);
    const std::string over = std::to_string(kMiB + 1);
    RefusingPort refusing;
    const std::string refused = "http://127.0.0.1:" + std::to_string(refusing.port()) + "/x";
    const struct {
        std::string url;
        size_t bound;
        WebEnd end;
        size_t body_at_most;
    } cases[] = {
        {url("/test/bytes?size=" + size), kMiB, WebEnd::complete, kMiB},
        {url("/test/bytes?unsized=1&size=" + size), kMiB, WebEnd::complete, kMiB},
        // Announced as longer: not read at all.
        {url("/test/bytes?size=" + over), kMiB, WebEnd::too_large, 0},
        // Not announced: read up to the bound, then the transfer stops
        // rather than taking in the other 63 MiB.
        {url("/test/bytes?unsized=1&size=" + std::to_string(64 * kMiB)), kMiB, WebEnd::too_large,
         kMiB},
        {url("/test/bytes?size=" + over), 0, WebEnd::complete, kMiB + 1},
        // A header block beyond its bound is never taken for a whole reply.
        {url("/test/large-headers?size=" + std::to_string(kMaxWebHeaderBytes + 8192)), 0,
         WebEnd::broken_off, 0},
        {url("/test/large-headers?size=" + std::to_string(kMaxWebHeaderBytes - 8192)), 0,
         WebEnd::complete, 2},
        // Headers came, the body did not in time.
        {url("/test/delay/3000/unserialize.php"), 0, WebEnd::broken_off, kMiB},
        {refused, 0, WebEnd::unanswered, 0},
    };
    for (const auto& c : cases) {
        WebLimits limits{1000, 1500};
        limits.max_body_bytes = c.bound;
        // end starts as stopped, a value no case expects, so each case proves that end was
        // written.
        WebEnd end = WebEnd::stopped;
        const std::string body = web_request(c.url, 0, {}, nullptr, nullptr, nullptr, nullptr,
                                             false, nullptr, {}, true, limits, &end);
        EXPECT_EQ(end, c.end) << c.url;
        EXPECT_LE(body.size(), c.body_at_most) << c.url;
        if (c.end == WebEnd::complete) {
            EXPECT_EQ(body.size(), c.body_at_most) << c.url;
        }
    }
}

// stop is atomic because the stopper thread sets it while web_request reads it. The limits are
// long enough that only the flag can explain an end within five seconds.
TEST(WebRequest, the_stop_flag_ends_a_request_whatever_it_waits_for) {
    BlackHole black_hole;
    const std::string cases[] = {
        // Connecting to a service whose packets are dropped.
        black_hole.url(),
        // Reading a reply that comes slowly.
        url("/test/delay/20000/unserialize.php"),
    };
    for (const std::string& target : cases) {
        std::atomic<bool> stop{false};
        WebLimits limits{20000, 30000};
        limits.stop = &stop;
        WebEnd end = WebEnd::complete;
        std::thread stopper([&] {
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            stop = true;
        });
        const auto start = std::chrono::steady_clock::now();
        web_request(target, 1, "data=a:0:{}", nullptr, nullptr, nullptr, nullptr, false, nullptr,
                    {}, true, limits, &end);
        const auto took = std::chrono::steady_clock::now() - start;
        // Joining before the checks keeps the thread from outliving stop, which it captures by
        // reference.
        stopper.join();
        EXPECT_EQ(end, WebEnd::stopped) << target;
        EXPECT_LT(took, std::chrono::seconds(5)) << target;
    }
}

// A flag that is already set stops the call before anything is sent: the reply is empty, end is
// stopped and the headers are not written back.
TEST(WebRequest, a_request_stopped_before_it_starts_is_not_sent) {
    std::atomic<bool> stop{true};
    WebLimits limits;
    limits.stop = &stop;
    WebEnd end = WebEnd::complete;
    std::string headers = "X-A: 1";
    EXPECT_EQ(web_request(url("/test/request"), 0, {}, nullptr, nullptr, &headers, nullptr, false,
                          nullptr, {}, true, limits, &end),
              "");
    EXPECT_EQ(end, WebEnd::stopped);
    EXPECT_EQ(headers, "X-A: 1");
}

}  // namespace
