/*
 * Tests the pure helpers behind web_request: the method index to verb table, the User-Agent value,
 * the assembled header text, URL parts, cookies read from response headers, the merge of sent and
 * received cookies, and the status code of a response. Each test is a table of inputs with exact
 * expected results, so a changed rule shows up as one failing row.
 */
#include <gtest/gtest.h>

#include "mall/web_request.h"

namespace {

// Indexes 0 to 7 map to eight verbs; any index outside that range, negative or large, falls back
// to GET.
TEST(WebRequestRules, methods_by_index_and_out_of_range_is_get) {
    const struct {
        int index;
        const char* verb;
    } cases[] = {{0, "GET"},     {1, "POST"},   {2, "HEAD"},  {3, "PUT"},
                 {4, "OPTIONS"}, {5, "DELETE"}, {6, "TRACE"}, {7, "CONNECT"},
                 {8, "GET"},     {9, "GET"},    {-1, "GET"},  {1000, "GET"}};
    for (const auto& c : cases) {
        EXPECT_EQ(web_method_verb(c.index), c.verb) << c.index;
    }
}

// Without a User-Agent line the agent is kWebAgent. A line with an empty value gives "" rather
// than the default, and a found value is trimmed of spaces on both sides.
TEST(WebRequestRules, agent_name) {
    const struct {
        const char* headers;
        std::string agent;
    } cases[] = {
        {"", std::string(kWebAgent)},
        {"Accept: text/plain", std::string(kWebAgent)},
        {"User-Agent: Probe/1", "Probe/1"},
        {"Accept: a\r\nUser-Agent:   Probe/2  \r\nX: y", "Probe/2"},
        // Found without regard to case, read after the first ":" then.
        {"user-agent: Lower/1", "Lower/1"},
        {"User-Agent:\r\nX: y", ""},
        // One header value: never more than one line.
        {"Accept: a\r\nuser-agent: b", "a"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(web_request_agent(c.headers), c.agent) << c.headers;
    }
}

// Given lines come first and keep their order. Then Accept, Referer (the URL itself) and
// Accept-Language are each added unless a line with that exact name exists. Content-Type is added
// only for method 1. Cookie comes last when cookies are given, with "Cookie: " added only when the
// text lacks it. Method 9 is out of range, so like GET it gets no Content-Type.
TEST(WebRequestRules, header_text_in_its_order) {
    const std::string url = "http://h/p";
    const struct {
        const char* extra;
        int method;
        const char* cookies;
        std::string sent;
    } cases[] = {
        {"", 1, "",
         "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\nContent-Type: "
         "application/x-www-form-urlencoded"},
        {"", 0, "", "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn"},
        {"", 3, "", "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn"},
        {"", 9, "", "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn"},
        {"Accept: text/plain\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: text/x", 1, "",
         "Accept: text/plain\r\nReferer: r\r\nAccept-Language: en\r\nContent-Type: text/x"},
        // Another letter case does not count as present.
        {"accept: text/plain", 1, "",
         "accept: text/plain\r\nAccept: */*\r\nReferer: http://h/p\r\nAccept-Language: "
         "zh-cn\r\nContent-Type: application/x-www-form-urlencoded"},
        {"X-A: 1", 0, "a=1",
         "X-A: 1\r\nAccept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\nCookie: a=1"},
        {"", 0, "Cookie: a=1; b=2",
         "Accept: */*\r\nReferer: http://h/p\r\nAccept-Language: zh-cn\r\nCookie: a=1; b=2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(assemble_request_headers(c.extra, url, c.method, c.cookies), c.sent) << c.extra;
    }
}

// Without a scheme the URL is http on port 80; https defaults to 443, and an explicit port wins.
// Scheme and host are lower-cased, the path and query keep their case, and an empty path becomes
// "/".
TEST(WebRequestRules, url_parts) {
    const struct {
        const char* url;
        bool secure;
        const char* host;
        int port;
        const char* path;
    } cases[] = {
        {"example.com/a/B?x=Y", false, "example.com", 80, "/a/B?x=Y"},
        {"example.com", false, "example.com", 80, "/"},
        {"https://example.com/x", true, "example.com", 443, "/x"},
        {"HTTPS://Example.COM", true, "example.com", 443, "/"},
        {"http://EXAMPLE.com:8080/MiXed/Path?Q=Ab", false, "example.com", 8080, "/MiXed/Path?Q=Ab"},
        {"https://h.cn:8443/p", true, "h.cn", 8443, "/p"},
        // A host that also occurs in the scheme.
        {"http://t/x", false, "t", 80, "/x"},
    };
    for (const auto& c : cases) {
        const WebUrlParts parts = web_url_parts(c.url);
        EXPECT_EQ(parts.secure, c.secure) << c.url;
        EXPECT_EQ(parts.host, c.host) << c.url;
        EXPECT_EQ(parts.port, c.port) << c.url;
        EXPECT_EQ(parts.path, c.path) << c.url;
    }
}

// Only lines named exactly Set-Cookie count. Each value is cut at its first ";" and trimmed, and
// the values are joined with "; ", so the third case keeps c=3 and drops the lower-case line.
TEST(WebRequestRules, received_cookies) {
    const struct {
        const char* headers;
        const char* cookies;
    } cases[] = {
        {"HTTP/1.1 200 OK\r\nSet-Cookie: a=1; path=/\r\nSet-Cookie: b=2\r\n\r\n", "a=1; b=2"},
        {"HTTP/1.1 200 OK\r\nContent-Type: text/html\r\n\r\n", ""},
        {"HTTP/1.1 200 OK\r\nset-cookie: a=1\r\nSet-Cookie:   c=3   \r\n\r\n", "c=3"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(received_cookies(c.headers), c.cookies) << c.headers;
    }
}

// Received cookies come first in their order, then the sent ones whose names were not received,
// and a received value of deleted drops the name. Trace of the first case: a=9 replaces a=1, b is
// dropped and c=3 is kept, giving "a=9; c=3". Repeated names keep one entry, and the merged text
// is also written back into the sent string.
TEST(WebRequestRules, merging_cookies) {
    const struct {
        const char* sent;
        const char* received;
        const char* merged;
    } cases[] = {
        {"a=1; c=3", "a=9; b=deleted", "a=9; c=3"},
        {"a=1", "", "a=1"},
        {"", "a=1; b=2", "a=1; b=2"},
        {"a=1;\xE3\x80\x80"
         "b=2",
         "b=3", "b=3; a=1"},
        {"a=1; a=1", "x=1; x=1", "x=1; a=1"},
    };
    for (const auto& c : cases) {
        std::string to_send = c.sent;
        EXPECT_EQ(merge_cookies(to_send, c.received), c.merged) << c.sent;
        EXPECT_EQ(to_send, c.merged) << c.sent;
    }
}

// The code is read from the status line; empty or unparsable text gives 0.
TEST(WebRequestRules, response_status) {
    EXPECT_EQ(web_response_status("HTTP/1.1 200 OK\r\n"), 200);
    EXPECT_EQ(web_response_status("HTTP/1.0 404 Not Found\r\n"), 404);
    EXPECT_EQ(web_response_status(""), 0);
    EXPECT_EQ(web_response_status("garbage"), 0);
}

}  // namespace
