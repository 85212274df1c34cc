/*
 * Sends one HTTP request through libcurl and returns the reply body, keeping a cookie string for
 * the caller like a small browser. send_request splits the URL, rebuilds curl's target with a GBK
 * path, assembles default headers and sets connection, method and reply options before one
 * blocking perform. WebLimits bound the body and header block, and a stop flag is polled through
 * curl's progress callback. Afterwards end_of classifies the ending, the header block is read back
 * from GBK, and its Set-Cookie values are extracted and, on request, merged into the caller's
 * cookies.
 */
#include "mall/web_request.h"

#include <curl/curl.h>

#include <algorithm>
#include <array>
#include <memory>
#include <mutex>
#include <vector>

#include "core/text_encoding.h"

namespace {

// Indexed by method number 0 to 7; web_method_index sends any other number to 0, GET.
constexpr std::array<std::string_view, 8> kVerbs = {"GET",     "POST",   "HEAD",  "PUT",
                                                    "OPTIONS", "DELETE", "TRACE", "CONNECT"};
// Positions of POST and HEAD in kVerbs.
constexpr int kPost = 1;
constexpr int kHead = 2;

// The full-width space, as it reads in UTF-8.
constexpr std::string_view kWideSpace = "\xE3\x80\x80";

// Only ASCII letters change, so multibyte GBK or UTF-8 bytes pass untouched and the length stays
// the same.
std::string lower(std::string_view text) {
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) {
        return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    });
    return out;
}

bool contains(std::string_view text, std::string_view part) {
    return text.find(part) != std::string_view::npos;
}

bool starts_with(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool ends_with(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// Both texts are lowered on each call; since lower keeps the length, the position found and from
// apply to the original text too.
size_t find_ignoring_case(std::string_view text, std::string_view part, size_t from = 0) {
    return lower(text).find(lower(part), from);
}

// Trims ASCII and full-width spaces.
std::string trim(std::string_view text) {
    // Strips repeatedly, so a run of mixed ASCII and full-width spaces at either end goes
    // entirely, while inner spaces stay.
    for (;;) {
        if (starts_with(text, " ")) {
            text.remove_prefix(1);
        } else if (starts_with(text, kWideSpace)) {
            text.remove_prefix(kWideSpace.size());
        } else {
            break;
        }
    }
    for (;;) {
        if (ends_with(text, " ")) {
            text.remove_suffix(1);
        } else if (ends_with(text, kWideSpace)) {
            text.remove_suffix(kWideSpace.size());
        } else {
            break;
        }
    }
    return std::string(text);
}

// Removes every ASCII and full-width space, not only at the ends: "a=1; b=2" becomes "a=1;b=2".
std::string without_spaces(std::string_view text) {
    std::string out;
    while (!text.empty()) {
        if (starts_with(text, kWideSpace)) {
            text.remove_prefix(kWideSpace.size());
            continue;
        }
        if (text.front() != ' ') {
            out += text.front();
        }
        text.remove_prefix(1);
    }
    return out;
}

// The pieces between the separators; empty pieces are no entries.
std::vector<std::string> split(std::string_view text, std::string_view separator) {
    // Taking the piece up to the text's end when no separator follows lets the last piece in; e.g.
    // "a;;b;" split on ";" gives "a" and "b".
    std::vector<std::string> pieces;
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find(separator, start);
        if (end == std::string_view::npos) {
            end = text.size();
        }
        if (end > start) {
            pieces.emplace_back(text.substr(start, end - start));
        }
        start = end + separator.size();
    }
    return pieces;
}

// The text before the first '=', trimmed; an entry without '=' is its own name.
std::string cookie_name(std::string_view entry) {
    return trim(entry.substr(0, entry.find('=')));
}

// curl_global_init has to run once before any handle, while requests may start on several threads
// at once.
void init_curl_once() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlCleanup {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct SlistCleanup {
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
};

// Where collect_body appends the reply; too_large records that it refused a chunk.
struct BodySink {
    std::string* body;
    size_t limit;  // 0: no bound
    bool too_large = false;
};

// The bound is checked as bytes > limit - size rather than size + bytes > limit; size never passes
// limit, so the subtraction cannot wrap. With a 1 MiB limit, 100 bytes short of it, a 200-byte
// chunk is refused.
size_t collect_body(char* data, size_t size, size_t count, void* user) {
    auto* sink = static_cast<BodySink*>(user);
    const size_t bytes = size * count;
    if (sink->limit > 0 && bytes > sink->limit - sink->body->size()) {
        // Taking fewer bytes than offered ends the transfer: the rest is
        // never read, let alone kept.
        sink->too_large = true;
        return 0;
    }
    sink->body->append(data, bytes);
    return bytes;
}

// curl asks this at least about once a second in every phase (resolving,
// connecting, waiting, reading); non-zero aborts the transfer.
int stop_when_asked(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    // The data is the address of send_request's local stop pointer; the callback is only installed
    // when that pointer is set, so it is never null here.
    const std::atomic<bool>* stop = *static_cast<const std::atomic<bool>**>(user);
    return stop->load() ? 1 : 0;
}

// Keeps the header block of the last response only: a redirect's, an
// interim 100's or a proxy's CONNECT answer come before it.
size_t collect_header(char* data, size_t size, size_t count, void* user) {
    // Each call brings one header line with its CRLF, or the status line that opens a new block.
    auto* headers = static_cast<std::string*>(user);
    std::string_view line(data, size * count);
    if (starts_with(line, "HTTP/")) {
        headers->clear();
    }
    // min keeps the subtraction from wrapping; with the block 10 bytes short of
    // kMaxWebHeaderBytes, a 20-byte line is refused.
    if (line.size() > kMaxWebHeaderBytes - std::min(kMaxWebHeaderBytes, headers->size())) {
        return 0;  // ends the transfer: a reply cut short, never a whole one
    }
    headers->append(line);
    return size * count;
}

// curl reads "Name:" with nothing after it as "leave this header out"; a
// line that the caller wrote that way goes out empty instead.
std::string curl_header_line(std::string_view line) {
    // Only when the first colon is the last character: "X-Empty:" becomes "X-Empty;", which curl
    // sends as an empty header, while "A: b:" stays as it is.
    std::string out = to_gbk(trim(line));
    if (!out.empty() && out.find(':') == out.size() - 1) {
        out.back() = ';';
    }
    return out;
}

}  // namespace

// E.g. 9 or -1 gives 0, GET.
int web_method_index(int method) {
    return method < 0 || method > 7 ? 0 : method;
}

std::string_view web_method_verb(int method) {
    return kVerbs[static_cast<size_t>(web_method_index(method))];
}

// When no User-Agent line appears in any case, the default agent is sent.
std::string web_request_agent(std::string_view extra_headers) {
    if (find_ignoring_case(extra_headers, "User-Agent:") == std::string::npos) {
        return std::string(kWebAgent);
    }
    // The added line end lets the find below close the last line as well.
    const std::string copy = std::string(extra_headers) + "\r\n";
    std::string agent;
    const size_t at = copy.find("User-Agent:");
    if (at != std::string::npos) {
        const size_t start = at + std::string_view("User-Agent:").size();
        agent = trim(std::string_view(copy).substr(start, copy.find("\r\n", start) - start));
    }
    // Reached when only another casing matched or the value was empty: the text after the first
    // colon of all the headers is taken.
    if (agent.empty()) {
        const size_t colon = extra_headers.find(':');
        agent = trim(extra_headers.substr(colon + 1));
    }
    // An agent name is one header value: it cannot run into further lines.
    return agent.substr(0, agent.find_first_of("\r\n"));
}

// Each default is added only when its exact-case name is absent. E.g. no extra headers, POST and
// cookies "a=1" give Accept, Referer with the URL, Accept-Language, the form Content-Type and
// "Cookie: a=1".
std::string assemble_request_headers(std::string_view extra_headers, std::string_view url,
                                     int method, std::string_view cookies) {
    std::string text(extra_headers);
    if (text.empty()) {
        text = "Accept: */*";
    } else if (!contains(text, "Accept:")) {
        text += "\r\nAccept: */*";
    }
    if (!contains(text, "Referer:")) {
        text += "\r\nReferer: " + std::string(url);
    }
    if (!contains(text, "Accept-Language:")) {
        text += "\r\nAccept-Language: zh-cn";
    }
    if (web_method_index(method) == kPost && !contains(text, "Content-Type:")) {
        text += "\r\nContent-Type: application/x-www-form-urlencoded";
    }
    if (!cookies.empty()) {
        // Cookies already carrying "Cookie:" go in as a line of their own.
        text += contains(cookies, "Cookie:") ? "\r\n" : "\r\nCookie: ";
        text += cookies;
    }
    return text;
}

WebUrlParts web_url_parts(std::string_view url) {
    WebUrlParts parts;
    parts.secure = lower(url.substr(0, 8)) == "https://";

    std::string whole = lower(url);
    if (!ends_with(whole, "/")) {
        whole += "/";
    }
    std::string_view mark = "https://";
    if (!starts_with(whole, "https://")) {
        mark = "http://";
        if (!contains(whole, "http://")) {
            whole = "http://" + whole;
        }
    }
    const size_t host_start = whole.find(mark) + mark.size();
    const std::string host_with_port =
        whole.substr(host_start, whole.find('/', host_start) - host_start);
    parts.host = host_with_port.substr(0, host_with_port.find(':'));
    const size_t last_colon = host_with_port.rfind(':');
    if (last_colon != std::string::npos) {
        parts.port = std::atoi(host_with_port.c_str() + last_colon + 1);
    } else {
        // Without a port, 443 only for an https URL, 80 otherwise.
        parts.port = lower(url.substr(0, 5)) == "https" ? 443 : 80;
    }

    // The host is looked for after the scheme, so that a host such as "t"
    // is not found inside "http".
    const size_t scheme_end = url.find("://");
    const size_t search_from = scheme_end == std::string_view::npos ? 0 : scheme_end + 3;
    // The path is cut from the original URL, so its case is kept; a URL with no slash after the
    // host gets "/".
    const size_t host_at = find_ignoring_case(url, parts.host, search_from);
    const size_t slash =
        host_at == std::string::npos ? std::string_view::npos : url.find('/', host_at);
    parts.path = slash == std::string_view::npos ? "/" : std::string(url.substr(slash));
    return parts;
}

// Keeps lines whose name before ": " is exactly "Set-Cookie". "Set-Cookie: a=1; Path=/" gives
// "a=1", and the values are joined with "; ".
std::string received_cookies(std::string_view raw_headers) {
    std::string cookies;
    for (const std::string& line : split(raw_headers, "\r\n")) {
        const size_t name_end = line.find(": ");
        if (name_end == std::string::npos || line.substr(0, name_end) != "Set-Cookie") {
            continue;
        }
        std::string cookie;
        if (contains(line, ";")) {
            const size_t start = line.find("Set-Cookie:") + std::string_view("Set-Cookie:").size();
            cookie = trim(std::string_view(line).substr(start, line.find(';', start) - start));
        } else {
            // Without a ';' the whole line, less every "Set-Cookie:" in any case, is the cookie.
            std::string rest = line;
            size_t at;
            while ((at = find_ignoring_case(rest, "Set-Cookie:")) != std::string::npos) {
                rest.erase(at, std::string_view("Set-Cookie:").size());
            }
            cookie = trim(rest);
        }
        cookies += cookie + "; ";
    }
    // Drops the "; " after the last cookie.
    if (cookies.size() >= 2) {
        cookies.resize(cookies.size() - 2);
    }
    return cookies;
}

// Received entries come first, and an old entry is kept only when no received one has its name;
// then "=deleted" entries and exact repeats go. E.g. "a=1; b=2" with "b=3" received becomes "b=3;
// a=1", written back into cookies_to_send.
std::string merge_cookies(std::string& cookies_to_send, std::string_view received) {
    cookies_to_send = without_spaces(cookies_to_send);
    std::vector<std::string> merged = split(without_spaces(received), ";");
    for (const std::string& old_entry : split(cookies_to_send, ";")) {
        const std::string name = cookie_name(old_entry);
        const bool replaced = std::any_of(merged.begin(), merged.end(), [&](const std::string& e) {
            return cookie_name(e) == name;
        });
        if (!replaced) {
            merged.push_back(old_entry);
        }
    }
    std::vector<std::string> kept;
    for (const std::string& entry : merged) {
        // A cookie the server deleted is not sent again.
        if (!ends_with(entry, "=deleted") &&
            std::find(kept.begin(), kept.end(), entry) == kept.end()) {
            kept.push_back(entry);
        }
    }
    std::string result;
    for (const std::string& entry : kept) {
        result += (result.empty() ? "" : "; ") + entry;
    }
    cookies_to_send = result;
    return result;
}

// The three characters after the first space: "HTTP/1.1 404 Not Found" gives 404. collect_header
// keeps only the last block, so this is the final response's status.
int web_response_status(std::string_view raw_headers) {
    if (!starts_with(raw_headers, "HTTP/")) {
        return 0;
    }
    const size_t space = raw_headers.find(' ');
    if (space == std::string_view::npos) {
        return 0;
    }
    return std::atoi(std::string(raw_headers.substr(space + 1, 3)).c_str());
}

namespace {

// The URL as curl takes it: host and port as given, the path's bytes in GBK.
std::string curl_target(const WebUrlParts& parts) {
    // A port of 0, from a port text atoi cannot read, is left out, so curl uses the scheme's
    // default.
    std::string target = parts.secure ? "https://" : "http://";
    target += parts.host;
    if (parts.port > 0) {
        target += ":" + std::to_string(parts.port);
    }
    target += to_gbk(parts.path);
    return target;
}

// Where the request goes, how it may be redirected and how long it may take.
// The texts must live until the request ends.
void set_connection(CURL* h, const std::string& target, const std::string& gbk_agent,
                    const std::string& gbk_proxy, bool forbid_redirects,
                    const WebLimits& limits) {
    // PATH_AS_IS sends the path without curl folding "../" parts; NOSIGNAL keeps curl's timeouts
    // from raising signals, which requests run on several threads need.
    curl_easy_setopt(h, CURLOPT_URL, target.c_str());
    curl_easy_setopt(h, CURLOPT_PATH_AS_IS, 1L);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1));
    curl_easy_setopt(h, CURLOPT_USERAGENT, gbk_agent.c_str());
    // An empty proxy means a direct connection, whatever the environment says.
    curl_easy_setopt(h, CURLOPT_PROXY, gbk_proxy.c_str());
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, limits.connect_ms);
    curl_easy_setopt(h, CURLOPT_TIMEOUT_MS, limits.total_ms);
    // Redirects are followed at most 10 times and only to http or https.
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, forbid_redirects ? 0L : 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
}

// The method and its body; lines curl must not add go into header_list.
// body must live until the request ends.
void set_method_and_body(CURL* h, int index, std::string_view body_text,
                         const std::string& header_text, std::string& body,
                         std::unique_ptr<curl_slist, SlistCleanup>& header_list) {
    // GET and HEAD carry no body: body_text is ignored for them.
    if (index == 0) {
        curl_easy_setopt(h, CURLOPT_HTTPGET, 1L);
        return;
    }
    if (index == kHead) {
        curl_easy_setopt(h, CURLOPT_NOBODY, 1L);
        return;
    }
    // A caller's body_bytes that already hold bytes go out unconverted; when empty, they receive
    // the GBK form of body_text.
    if (body.empty()) {
        body = to_gbk(body_text);
    }
    if (index == kPost) {
        curl_easy_setopt(h, CURLOPT_POST, 1L);
    } else {
        curl_easy_setopt(h, CURLOPT_CUSTOMREQUEST, kVerbs[static_cast<size_t>(index)].data());
        if (find_ignoring_case(header_text, "Content-Type:") == std::string::npos) {
            // Only a POST carries the form type; curl would add it to any body.
            header_list.reset(curl_slist_append(header_list.release(), "Content-Type:"));
        }
    }
    // A POST always gets its length and fields, even when empty; other verbs send a body only when
    // they have one.
    if (index == kPost || !body.empty()) {
        curl_easy_setopt(h, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
        curl_easy_setopt(h, CURLOPT_POSTFIELDS, body.data());
    }
}

// Where the reply goes, bounded, and the stop flag curl looks at while it
// waits. sink, raw_headers and stop must live until the request ends.
void set_reply(CURL* h, BodySink& sink, std::string& raw_headers, const std::atomic<bool>*& stop,
               const WebLimits& limits) {
    // Body and header lines go to the bounded collectors above.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(&sink));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collect_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, static_cast<void*>(&raw_headers));
    if (limits.max_body_bytes > 0) {
        // A body announced as longer is refused before it starts.
        curl_easy_setopt(h, CURLOPT_MAXFILESIZE_LARGE,
                         static_cast<curl_off_t>(limits.max_body_bytes));
    }
    if (stop) {
        // NOPROGRESS must be 0, or curl never calls the stop callback.
        curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, &stop_when_asked);
        curl_easy_setopt(h, CURLOPT_XFERINFODATA, static_cast<void*>(&stop));
        curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L);
    }
}

// The stop is checked first, so a stopped transfer never reads as too large; no status line at all
// reads as unanswered even after a connect, and a failure after headers, such as a time-out, is
// broken_off.
WebEnd end_of(CURLcode outcome, const BodySink& sink, const std::string& raw_headers) {
    if (outcome == CURLE_ABORTED_BY_CALLBACK) {
        return WebEnd::stopped;
    }
    if (sink.too_large || outcome == CURLE_FILESIZE_EXCEEDED) {
        return WebEnd::too_large;
    }
    if (raw_headers.empty()) {
        return WebEnd::unanswered;
    }
    return outcome == CURLE_OK ? WebEnd::complete : WebEnd::broken_off;
}

std::string send_request(std::string_view url, int method, std::string_view body_text,
                         std::string* cookies, std::string* received, std::string* headers,
                         std::string* response_headers, bool forbid_redirects,
                         std::string* body_bytes, std::string_view proxy, bool merge,
                         const WebLimits& limits, WebEnd& how) {
    // The ending for each early return below unless it sets another.
    how = WebEnd::unanswered;
    // A stop asked before the start sends nothing.
    if (limits.stop && limits.stop->load()) {
        how = WebEnd::stopped;
        return {};
    }
    init_curl_once();
    std::unique_ptr<CURL, CurlCleanup> curl(curl_easy_init());
    if (!curl) {
        return {};
    }
    CURL* h = curl.get();
    const int index = web_method_index(method);
    const std::string target = curl_target(web_url_parts(url));
    const std::string gbk_agent = to_gbk(web_request_agent(headers ? *headers : std::string()));
    const std::string gbk_proxy = to_gbk(proxy);
    set_connection(h, target, gbk_agent, gbk_proxy, forbid_redirects, limits);

    const std::string header_text = assemble_request_headers(
        headers ? *headers : std::string(), url, index, cookies ? *cookies : std::string());
    std::unique_ptr<curl_slist, SlistCleanup> header_list;
    // split drops empty lines; each line is trimmed, converted to GBK and rewritten by
    // curl_header_line before it joins the list.
    for (const std::string& line : split(header_text, "\r\n")) {
        header_list.reset(curl_slist_append(header_list.release(), curl_header_line(line).c_str()));
    }
    // No waiting for a "100 Continue" before a larger body.
    header_list.reset(curl_slist_append(header_list.release(), "Expect:"));
    std::string local_body;
    std::string& body = body_bytes ? *body_bytes : local_body;
    set_method_and_body(h, index, body_text, header_text, body, header_list);
    curl_easy_setopt(h, CURLOPT_HTTPHEADER, header_list.get());

    std::string reply;
    std::string raw_headers;
    BodySink sink{&reply, limits.max_body_bytes};
    // set_reply stores the address of this copy, which lives until perform returns.
    const std::atomic<bool>* stop = limits.stop;
    set_reply(h, sink, raw_headers, stop, limits);

    const CURLcode outcome = curl_easy_perform(h);
    how = end_of(outcome, sink, raw_headers);
    curl_off_t connect_time = 0;
    curl_easy_getinfo(h, CURLINFO_CONNECT_TIME_T, &connect_time);
    // With no connection and no header, headers, response_headers, received and cookies stay as
    // the caller passed them.
    if (outcome != CURLE_OK && connect_time == 0 && raw_headers.empty()) {
        return {};  // no connection was ever made
    }

    // The caller's headers are replaced by the assembled text, before its GBK conversion.
    if (headers) {
        *headers = header_text;
    }
    const std::string header_block = from_gbk(raw_headers);
    if (response_headers) {
        *response_headers = header_block;
    }
    std::string cookies_received = received_cookies(header_block);
    // When merging, received gets the whole merged cookie string, not only the new cookies.
    if (merge && cookies) {
        cookies_received = merge_cookies(*cookies, cookies_received);
    }
    if (received) {
        *received = cookies_received;
    }
    // The body bytes are returned as received, with no conversion.
    return reply;
}

}  // namespace

std::string web_request(std::string_view url, int method, std::string_view body_text,
                        std::string* cookies, std::string* received, std::string* headers,
                        std::string* response_headers, bool forbid_redirects,
                        std::string* body_bytes, std::string_view proxy, bool merge,
                        WebLimits limits, WebEnd* end) {
    // end is optional; how is always set by send_request before it returns.
    WebEnd how = WebEnd::unanswered;
    std::string body =
        send_request(url, method, body_text, cookies, received, headers, response_headers,
                     forbid_redirects, body_bytes, proxy, merge, limits, how);
    if (end) {
        *end = how;
    }
    return body;
}
