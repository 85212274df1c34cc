#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

// One HTTP or HTTPS request, as the order lookup sends it to the decoding
// service. Texts are UTF-8 here and GBK on the wire.

// The methods by index: 0 GET, 1 POST, 2 HEAD, 3 PUT, 4 OPTIONS, 5 DELETE,
// 6 TRACE, 7 CONNECT. Any other index is GET.
int web_method_index(int method);
std::string_view web_method_verb(int method);

// The agent name the request goes out with: the value of the extra
// headers' "User-Agent:" line when they have one, else the client's own.
inline constexpr std::string_view kWebAgent = "Mozilla/4.0 (compatible; MSIE 9.0; Windows NT 6.1)";
std::string web_request_agent(std::string_view extra_headers);

// The header text that goes out: the extra headers, then the default lines
// (Accept, Referer, Accept-Language, for POST Content-Type) that they do not
// already hold, then the cookies. Presence is tested with the name's case
// as written; lines are separated by "\r\n", with none after the last.
std::string assemble_request_headers(std::string_view extra_headers, std::string_view url,
                                     int method, std::string_view cookies);

struct WebUrlParts {
    bool secure = false;
    std::string host;  // lower-case
    int port = 80;
    std::string path;  // case kept, query included
};
// A URL without a scheme is taken as http.
WebUrlParts web_url_parts(std::string_view url);

// The cookies the raw response headers set, as name=value entries
// separated by "; " (attributes cut off).
std::string received_cookies(std::string_view raw_headers);

// Merges the cookies sent with those received: a received value wins, a
// sent cookie the reply does not name stays, a cookie set to "deleted" goes.
// The result is left in cookies_to_send and returned.
std::string merge_cookies(std::string& cookies_to_send, std::string_view received);

// Bounds of one request, so that an unreachable, stalled or runaway service
// cannot hold its caller for long nor fill its memory.
struct WebLimits {
    long connect_ms = 5000;
    long total_ms = 15000;
    // A longer body is not read on: the transfer stops there. 0: no bound.
    size_t max_body_bytes = 0;
    // When it turns true the request stops, within about a second, whatever
    // it is waiting for (the caller's cancel).
    const std::atomic<bool>* stop = nullptr;
};

// The header block of one response is read up to this many bytes; a longer
// one ends the request as broken off.
inline constexpr size_t kMaxWebHeaderBytes = size_t{256} << 10;

// How a request ended, for a caller that must not take a missing or partial
// answer for an answer.
enum class WebEnd {
    complete,    // a whole response came (whatever its status)
    unanswered,  // no response at all: no connection, or none came in time
    broken_off,  // the response began but did not come in full
    too_large,   // the body is longer than max_body_bytes
    stopped,     // the stop flag ended it
};

// Sends the request and returns the response body, whatever its status.
// Arguments not given (null pointers) are empty; whether cookies are given
// at all matters: when they are, the reply's cookies are merged into them
// (unless merge is false). headers in: extra request lines; out: the whole
// header text sent. body_bytes, when empty, is filled with the GBK bytes of
// body_text; GET sends no body. proxy is host:port, empty for a direct
// connection. Redirects are followed unless forbidden; response_headers then
// hold the last response's raw header block.
//
// Empty bytes when no connection could be made; the out arguments are then
// left as they were. A body cut short (broken off, too large, stopped) gives
// the bytes read until then.
std::string web_request(std::string_view url, int method = 0, std::string_view body_text = {},
                        std::string* cookies = nullptr, std::string* received = nullptr,
                        std::string* headers = nullptr, std::string* response_headers = nullptr,
                        bool forbid_redirects = false, std::string* body_bytes = nullptr,
                        std::string_view proxy = {}, bool merge = true, WebLimits limits = {},
                        WebEnd* end = nullptr);

// The status code of the raw response headers' status line; 0 when there is
// none.
int web_response_status(std::string_view raw_headers);
