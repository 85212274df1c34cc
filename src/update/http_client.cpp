/*
 * Wraps one libcurl easy handle in a Transfer object held by shared_ptr, so copies and attached
 * clients share the handle, its reply and upload buffers, the header list and the pinned option
 * strings. init_with makes the handle, records the Transfer in a process-wide registry keyed by
 * its address, and installs callbacks that append body and header bytes into bounded buffers and
 * feed uploads from a third. Setters forward to curl_easy_setopt, copying texts into the Transfer
 * first. perform runs the request and logs transport failures and statuses of 400 and above. Most
 * entry points return a neutral value or CURLE_BAD_FUNCTION_ARGUMENT when no handle is held.
 */
#include "update/http_client.h"

#include <algorithm>
#include <climits>
#include <map>
#include <mutex>
#include <new>
#include <unordered_map>

#include "core/failure_log.h"

// Everything that lives exactly as long as one easy handle: the handle's
// CURLOPT_PRIVATE points here, and the callbacks write into its buffers.
struct HttpClient::Transfer {
    // Set only by init_with and freed by the destructor, so attach can compare it with the handle
    // it is given.
    CURL* handle = nullptr;
    // Kept so install_callbacks can set CURLOPT_NOSIGNAL again after curl_easy_reset clears it.
    bool no_signals = false;
    // Set by set_progress and cleared by reset_options.
    curl_xferinfo_callback progress = nullptr;
    // Filled by collect_body up to kMaxHttpBodyBytes. Nothing here clears it before a perform, so
    // a second perform on the same Transfer appends to the first reply.
    MemBuffer body;
    // Drained by feed as libcurl reads the request body.
    MemBuffer upload;
    // Raw header lines from collect_header, bounded by kMaxHttpHeaderBytes.
    MemBuffer header;
    // The header list the handle points at, kept alive with the handle.
    std::shared_ptr<curl_slist> headers_in_use;
    // Texts and bytes handed to options by pointer.
    std::map<CURLoption, std::string> pinned;

    ~Transfer();
};

namespace {

// The transfers alive now, so that attach() can tell a handle made by an
// HttpClient from any other pointer that CURLOPT_PRIVATE may hold.
std::mutex registry_mutex;
// Values are weak, so the registry never keeps a Transfer alive; keys are the address stored in
// CURLOPT_PRIVATE.
std::unordered_map<const void*, std::weak_ptr<void>> registry;

// Taking fewer bytes than offered makes libcurl end the transfer with a
// write error. A reply beyond its bound is dropped whole, so it reads as no
// reply rather than as the start of one.
size_t collect_up_to(char* data, size_t size, size_t count, MemBuffer* buffer, size_t limit) {
    // libcurl offers size*count bytes per call. For example, with a 4 MiB limit and 10 bytes of
    // room left, a 16-byte chunk empties the buffer and returns 0.
    const size_t n = size * count;
    // The min stops the subtraction from wrapping when the buffer already holds limit bytes or
    // more.
    if (n > limit - std::min(limit, buffer->length())) {
        buffer->clear();
        return 0;
    }
    // Running out of memory is handled like an overflow: the buffer is emptied and 0 aborts the
    // transfer.
    try {
        buffer->append(std::string_view(data, n));
    } catch (const std::bad_alloc&) {
        buffer->clear();
        return 0;
    }
    return n;
}

// Write callback; user is the body buffer installed as CURLOPT_WRITEDATA.
size_t collect_body(char* data, size_t size, size_t count, void* user) {
    return collect_up_to(data, size, count, static_cast<MemBuffer*>(user), kMaxHttpBodyBytes);
}

// Header callback; user is the header buffer installed as CURLOPT_HEADERDATA.
size_t collect_header(char* data, size_t size, size_t count, void* user) {
    return collect_up_to(data, size, count, static_cast<MemBuffer*>(user), kMaxHttpHeaderBytes);
}

// libcurl takes the returned count as the bytes copied into out, and 0 as the end of the upload.
size_t feed(char* out, size_t size, size_t count, void* user) {
    return static_cast<MemBuffer*>(user)->read(out, size * count);
}

// Without a zero byte, find gives npos and substr keeps everything; "ab\0cd" gives "ab".
std::string text_until_zero(std::string_view bytes) {
    return std::string(bytes.substr(0, bytes.find('\0')));
}

// The type bits of a CURLINFO value decide which pointer type curl_easy_getinfo writes through, so
// each getter reads into a variable of exactly that type.
bool info_of_kind(CURLINFO info, int kind) {
    return (info & CURLINFO_TYPEMASK) == kind;
}

// Other infos of the list kind answer with structures, not a curl_slist.
bool answers_with_slist(CURLINFO info) {
    // libcurl allocates both of these lists for the caller, which frees them with
    // curl_slist_free_all, as info_list does.
    return info == CURLINFO_COOKIELIST || info == CURLINFO_SSL_ENGINES;
}

// Keeps the first error of a chain of setopt calls while the later calls still run.
CURLcode first_failure(CURLcode a, CURLcode b) {
    return a != CURLE_OK ? a : b;
}

}  // namespace

// Unregistering before curl_easy_cleanup stops attach from finding a Transfer whose handle is
// being freed. The lock orders this against a lookup running at the same time.
HttpClient::Transfer::~Transfer() {
    {
        std::lock_guard lock(registry_mutex);
        registry.erase(this);
    }
    curl_easy_cleanup(handle);
}

bool HttpClient::init() {
    return init_with(true, true);
}

// release runs first, so a failed curl_easy_init leaves the client holding nothing rather than its
// old transfer. header_list_ is kept.
bool HttpClient::init_with(bool follow_redirects, bool no_signals) {
    release();
    CURL* handle = curl_easy_init();
    if (!handle) {
        return false;
    }
    auto transfer = std::make_shared<Transfer>();
    transfer->handle = handle;
    transfer->no_signals = no_signals;
    {
        std::lock_guard lock(registry_mutex);
        // Stored as a weak_ptr<void>; attach turns it back into a Transfer with
        // static_pointer_cast.
        registry[transfer.get()] = transfer;
    }
    transfer_ = std::move(transfer);
    // Needs transfer_ already set, because install_callbacks reads it.
    install_callbacks();
    if (follow_redirects) {
        curl_easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    }
    return true;
}

void HttpClient::install_callbacks() {
    CURL* h = transfer_->handle;
    // The Transfer address, which is the registry key that attach looks up.
    curl_easy_setopt(h, CURLOPT_PRIVATE, static_cast<void*>(transfer_.get()));
    if (transfer_->no_signals) {
        curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    }
    // The data pointers point into the Transfer. The handle is freed in the Transfer's destructor,
    // so the buffers outlive every callback.
    curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &collect_body);
    curl_easy_setopt(h, CURLOPT_WRITEDATA, static_cast<void*>(&transfer_->body));
    curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &collect_header);
    curl_easy_setopt(h, CURLOPT_HEADERDATA, static_cast<void*>(&transfer_->header));
    curl_easy_setopt(h, CURLOPT_READFUNCTION, &feed);
    curl_easy_setopt(h, CURLOPT_READDATA, static_cast<void*>(&transfer_->upload));
}

void HttpClient::cleanup() {
    release();
    header_list_.reset();
}

void HttpClient::release() {
    transfer_.reset();
}

CURL* HttpClient::handle() const {
    return transfer_ ? transfer_->handle : nullptr;
}

// cleanup runs first, so any failed attach leaves the client empty, not holding its previous
// transfer.
void HttpClient::attach(CURL* handle) {
    cleanup();
    if (!handle) {
        return;
    }
    void* named = nullptr;
    // A foreign handle may have no private pointer, or one that is not a Transfer. Only a registry
    // hit is ever turned back into a Transfer.
    if (curl_easy_getinfo(handle, CURLINFO_PRIVATE, &named) != CURLE_OK || !named) {
        return;
    }
    std::shared_ptr<Transfer> transfer;
    {
        std::lock_guard lock(registry_mutex);
        auto found = registry.find(named);
        if (found == registry.end()) {
            return;
        }
        // lock() gives an empty pointer when the last holder is already destroying that Transfer.
        transfer = std::static_pointer_cast<Transfer>(found->second.lock());
    }
    // A duplicate carries its original's private pointer but not its
    // buffers: it is not that client's handle.
    if (!transfer || transfer->handle != handle) {
        return;
    }
    transfer_ = std::move(transfer);
    // Takes the list the handle points at as this holder's own.
    header_list_ = transfer_->headers_in_use;
}

// The copy takes the option values, including the private pointer and the callbacks' data
// pointers, but no Transfer owns it. This is why attach refuses it.
CurlEasyOwner HttpClient::duplicate() const {
    CURL* h = handle();
    return CurlEasyOwner(h ? curl_easy_duphandle(h) : nullptr);
}

// Each raw setter returns CURLE_BAD_FUNCTION_ARGUMENT when no handle is held.
CURLcode HttpClient::set_option(CURLoption option, long value) {
    CURL* h = handle();
    return h ? curl_easy_setopt(h, option, value) : CURLE_BAD_FUNCTION_ARGUMENT;
}

CURLcode HttpClient::set_option(CURLoption option, void* value) {
    CURL* h = handle();
    return h ? curl_easy_setopt(h, option, value) : CURLE_BAD_FUNCTION_ARGUMENT;
}

CURLcode HttpClient::set_option_large(CURLoption option, curl_off_t value) {
    CURL* h = handle();
    return h ? curl_easy_setopt(h, option, value) : CURLE_BAD_FUNCTION_ARGUMENT;
}

// There is one kept string per option. Setting an option again overwrites its copy in place, and
// libcurl is then given the new c_str.
CURLcode HttpClient::set_option_text(CURLoption option, std::string_view text) {
    if (!transfer_) {
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    std::string& kept = transfer_->pinned[option];
    kept.assign(text);
    return curl_easy_setopt(transfer_->handle, option, kept.c_str());
}

// The kept std::string holds every byte, zeros included. libcurl's text options still read only up
// to the first zero.
CURLcode HttpClient::set_option_bytes(CURLoption option, std::string_view bytes) {
    return set_option_text(option, bytes);
}

// Transport failures are logged and returned. A completed transfer with status 400 or more is
// logged, while the result stays CURLE_OK.
CURLcode HttpClient::perform() {
    CURL* h = handle();
    if (!h) {
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    const CURLcode result = curl_easy_perform(h);
    // Read after the transfer, so with redirects followed it is the last URL of the chain.
    const std::string url = url_without_secrets(info_text(CURLINFO_EFFECTIVE_URL));
    if (result != CURLE_OK) {
        report_failure(FailureArea::http, "HTTP " + url + " failed: curl " +
                                              std::to_string(static_cast<int>(result)) + ": " +
                                              curl_easy_strerror(result));
    } else if (const curl_off_t status = info_integer(CURLINFO_RESPONSE_CODE); status >= 400) {
        report_failure(FailureArea::http,
                       "HTTP " + url + " answered status " + std::to_string(status));
    }
    return result;
}

// Reads into the exact type that getinfo writes for the info's kind, then widens to curl_off_t.
// Any other kind, or a failed read, gives 0.
curl_off_t HttpClient::info_integer(CURLINFO info) const {
    CURL* h = handle();
    if (!h) {
        return 0;
    }
    if (info_of_kind(info, CURLINFO_LONG)) {
        long value = 0;
        return curl_easy_getinfo(h, info, &value) == CURLE_OK ? value : 0;
    }
    if (info_of_kind(info, CURLINFO_OFF_T)) {
        curl_off_t value = 0;
        return curl_easy_getinfo(h, info, &value) == CURLE_OK ? value : 0;
    }
    if (info_of_kind(info, CURLINFO_SOCKET)) {
        curl_socket_t value = CURL_SOCKET_BAD;
        return curl_easy_getinfo(h, info, &value) == CURLE_OK ? value : 0;
    }
    return 0;
}

double HttpClient::info_double(CURLINFO info) const {
    CURL* h = handle();
    double value = 0.0;
    if (!h || !info_of_kind(info, CURLINFO_DOUBLE) ||
        curl_easy_getinfo(h, info, &value) != CURLE_OK) {
        return 0.0;
    }
    return value;
}

std::string HttpClient::info_text(CURLINFO info) const {
    CURL* h = handle();
    // CURLINFO_PRIVATE is of the text kind but holds the client's own pointer.
    if (!h || !info_of_kind(info, CURLINFO_STRING) || info == CURLINFO_PRIVATE) {
        return {};
    }
    char* value = nullptr;
    if (curl_easy_getinfo(h, info, &value) != CURLE_OK || !value) {
        return {};
    }
    // The char* belongs to the handle, so it is copied into the returned std::string.
    return value;
}

// entries is cleared first, so every failure leaves it empty.
CURLcode HttpClient::info_list(CURLINFO info, std::vector<std::string>& entries) const {
    entries.clear();
    CURL* h = handle();
    if (!h || !answers_with_slist(info)) {
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    curl_slist* list = nullptr;
    CURLcode code = curl_easy_getinfo(h, info, &list);
    if (code != CURLE_OK) {
        return code;
    }
    for (curl_slist* entry = list; entry; entry = entry->next) {
        if (entry->data && *entry->data) {
            entries.emplace_back(entry->data);
        }
    }
    // The list was allocated for this call (see answers_with_slist), so it is freed once copied.
    curl_slist_free_all(list);
    return CURLE_OK;
}

// The chain belongs to the handle and is not freed here. A null chain with CURLE_OK returns OK
// with nothing added.
CURLcode HttpClient::info_certificates(CURLINFO info,
                                       std::vector<std::vector<std::string>>& certificates) const {
    certificates.clear();
    CURL* h = handle();
    if (!h || info != CURLINFO_CERTINFO) {
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    curl_certinfo* chain = nullptr;
    CURLcode code = curl_easy_getinfo(h, info, &chain);
    if (code != CURLE_OK || !chain) {
        return code;
    }
    // One inner list per certificate, even an empty one, so indices match the chain's.
    for (int i = 0; i < chain->num_of_certs; ++i) {
        std::vector<std::string>& entries = certificates.emplace_back();
        for (curl_slist* entry = chain->certinfo[i]; entry; entry = entry->next) {
            if (entry->data) {
                entries.emplace_back(entry->data);
            }
        }
    }
    return CURLE_OK;
}

// curl_easy_reset also clears CURLOPT_PRIVATE, NOSIGNAL and the callbacks, so install_callbacks
// sets them again. The buffers keep their contents. Pinned texts and the header list are dropped
// once the handle no longer points at them.
void HttpClient::reset_options() {
    if (!transfer_) {
        return;
    }
    curl_easy_reset(transfer_->handle);
    transfer_->pinned.clear();
    transfer_->headers_in_use.reset();
    transfer_->progress = nullptr;
    install_callbacks();
}

// curl_easy_escape takes an int length; longer input, and any failure, gives an empty string. For
// example, "a b" becomes "a%20b".
std::string HttpClient::escape(std::string_view text) const {
    if (text.size() > INT_MAX) {
        return {};
    }
    char* escaped = curl_easy_escape(handle(), text.data(), static_cast<int>(text.size()));
    if (!escaped) {
        return {};
    }
    std::string result = escaped;
    curl_free(escaped);
    return result;
}

// The decoded length is used rather than the first zero byte, so a zero byte decoded from %00 is
// kept.
std::string HttpClient::unescape(std::string_view text) const {
    if (text.size() > INT_MAX) {
        return {};
    }
    int length = 0;
    char* plain = curl_easy_unescape(handle(), text.data(), static_cast<int>(text.size()), &length);
    if (!plain) {
        return {};
    }
    std::string result(plain, static_cast<size_t>(length));
    curl_free(plain);
    return result;
}

// These buffers are shared with every holder of the Transfer.
std::string HttpClient::get_body_bytes() const {
    return transfer_ ? std::string(transfer_->body.bytes()) : std::string();
}

std::string HttpClient::get_body_text() const {
    return transfer_ ? text_until_zero(transfer_->body.bytes()) : std::string();
}

std::string HttpClient::get_header_bytes() const {
    return transfer_ ? std::string(transfer_->header.bytes()) : std::string();
}

std::string HttpClient::get_header_text() const {
    return transfer_ ? text_until_zero(transfer_->header.bytes()) : std::string();
}

// set_upload empties the buffer first, while append_upload only adds, so a body can be built in
// parts before perform. Neither sets CURLOPT_UPLOAD or a size; feed serves whatever is buffered
// when libcurl reads.
bool HttpClient::set_upload(std::string_view bytes) {
    if (!transfer_) {
        return false;
    }
    transfer_->upload.clear();
    return append_upload(bytes);
}

bool HttpClient::append_upload(std::string_view bytes) {
    if (!transfer_) {
        return false;
    }
    try {
        transfer_->upload.append(bytes);
    } catch (const std::bad_alloc&) {
        return false;
    }
    return true;
}

// Valid only while some holder keeps this Transfer.
MemBuffer* HttpClient::upload_buffer() const {
    return transfer_ ? &transfer_->upload : nullptr;
}

// CURLOPT_NOPROGRESS must be 0, or libcurl never calls the routine. All three options are set even
// when one fails, and the first failure is returned.
CURLcode HttpClient::set_progress(curl_xferinfo_callback routine, void* user_value) {
    if (!transfer_) {
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    CURL* h = transfer_->handle;
    transfer_->progress = routine;
    CURLcode code = curl_easy_setopt(h, CURLOPT_XFERINFODATA, user_value);
    code = first_failure(code, curl_easy_setopt(h, CURLOPT_XFERINFOFUNCTION, routine));
    return first_failure(code, curl_easy_setopt(h, CURLOPT_NOPROGRESS, 0L));
}

CURLcode HttpClient::set_url(std::string_view url) {
    return set_option_text(CURLOPT_URL, url);
}

CURLcode HttpClient::set_proxy(std::string_view proxy) {
    return set_option_text(CURLOPT_PROXY, proxy);
}

CURLcode HttpClient::set_cookie_file(std::string_view path) {
    return set_option_text(CURLOPT_COOKIEFILE, path);
}

CURLcode HttpClient::set_cookie_jar(std::string_view path) {
    return set_option_text(CURLOPT_COOKIEJAR, path);
}

CURLcode HttpClient::set_cookie_list(std::string_view cookie) {
    return set_option_text(CURLOPT_COOKIELIST, cookie);
}

// An absent value leaves that timeout as it was. Both are set even when the first fails, and the
// first failure is returned.
CURLcode HttpClient::set_timeouts_ms(std::optional<long> connect_ms, std::optional<long> total_ms) {
    CURLcode code = CURLE_OK;
    if (connect_ms) {
        code = set_option(CURLOPT_CONNECTTIMEOUT_MS, *connect_ms);
    }
    if (total_ms) {
        code = first_failure(code, set_option(CURLOPT_TIMEOUT_MS, *total_ms));
    }
    return code;
}

CURLcode HttpClient::set_timeouts(std::optional<long> connect_seconds,
                                  std::optional<long> total_seconds) {
    CURLcode code = CURLE_OK;
    if (connect_seconds) {
        code = set_option(CURLOPT_CONNECTTIMEOUT, *connect_seconds);
    }
    if (total_seconds) {
        code = first_failure(code, set_option(CURLOPT_TIMEOUT, *total_seconds));
    }
    return code;
}

CURLcode HttpClient::set_post(bool post) {
    return set_option(CURLOPT_POST, post ? 1L : 0L);
}

// CURLOPT_POSTFIELDSIZE takes a long, hence the LONG_MAX bound. It is set before the copy, so
// "a\0b" posts all 3 bytes.
CURLcode HttpClient::set_post_bytes(std::string_view bytes) {
    if (bytes.size() > LONG_MAX) {
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    CURLcode code = set_option(CURLOPT_POSTFIELDSIZE, static_cast<long>(bytes.size()));
    if (code != CURLE_OK) {
        return code;
    }
    // COPYPOSTFIELDS copies exactly the size set above, zero bytes included;
    // a null pointer would make libcurl take the body from the read callback.
    const char* data = bytes.empty() ? "" : bytes.data();
    return curl_easy_setopt(handle(), CURLOPT_COPYPOSTFIELDS, data);
}

CURLcode HttpClient::set_post_text(std::string_view text) {
    return set_post_bytes(text);
}

CURLcode HttpClient::set_follow_redirects(bool follow) {
    return set_option(CURLOPT_FOLLOWLOCATION, follow ? 1L : 0L);
}

// An empty vector gives a null list, which clears the custom headers. The handle's previous list
// stays alive through headers_in_use until the new one is installed.
CURLcode HttpClient::set_headers(const std::vector<std::string>& headers) {
    header_list_.reset();
    curl_slist* list = nullptr;
    for (const std::string& header : headers) {
        // curl_slist_append copies the text. On failure it returns null and leaves the list built
        // so far intact, which is freed here.
        curl_slist* longer = curl_slist_append(list, header.c_str());
        if (!longer) {
            curl_slist_free_all(list);
            return CURLE_OUT_OF_MEMORY;
        }
        list = longer;
    }
    header_list_ = std::shared_ptr<curl_slist>(list, SlistDeleter{});
    if (!transfer_) {
        return CURLE_BAD_FUNCTION_ARGUMENT;
    }
    CURLcode code = curl_easy_setopt(transfer_->handle, CURLOPT_HTTPHEADER, list);
    // Kept with the Transfer, so the handle still points at live memory after any holder drops its
    // own share.
    transfer_->headers_in_use = header_list_;
    return code;
}

CURLcode HttpClient::set_referer(std::string_view referer) {
    return set_option_text(CURLOPT_REFERER, referer);
}

CURLcode HttpClient::set_user_agent(std::string_view user_agent) {
    return set_option_text(CURLOPT_USERAGENT, user_agent);
}

CURLcode HttpClient::set_ca_file(std::string_view path) {
    return set_option_text(CURLOPT_CAINFO, path);
}

CURLcode HttpClient::set_ssl_key(std::string_view path) {
    return set_option_text(CURLOPT_SSLKEY, path);
}

// verify_host left out or true gives 2, and false gives 0. For example, set_verify(false) turns
// peer checking off but leaves host checking at 2.
CURLcode HttpClient::set_verify(bool verify_peer, std::optional<bool> verify_host) {
    CURLcode code = set_option(CURLOPT_SSL_VERIFYPEER, verify_peer ? 1L : 0L);
    long host_check = (verify_host.has_value() && !*verify_host) ? 0L : 2L;
    return first_failure(code, set_option(CURLOPT_SSL_VERIFYHOST, host_check));
}

long HttpClient::response_code() const {
    return static_cast<long>(info_integer(CURLINFO_RESPONSE_CODE));
}

double HttpClient::total_time() const {
    return info_double(CURLINFO_TOTAL_TIME);
}

std::string HttpClient::effective_url() const {
    return info_text(CURLINFO_EFFECTIVE_URL);
}

std::string HttpClient::redirect_url() const {
    return info_text(CURLINFO_REDIRECT_URL);
}

std::string HttpClient::primary_ip() const {
    return info_text(CURLINFO_PRIMARY_IP);
}

long HttpClient::primary_port() const {
    return static_cast<long>(info_integer(CURLINFO_PRIMARY_PORT));
}

std::string HttpClient::local_ip() const {
    return info_text(CURLINFO_LOCAL_IP);
}

long HttpClient::local_port() const {
    return static_cast<long>(info_integer(CURLINFO_LOCAL_PORT));
}

// Any failure of info_list leaves the list empty, so the count is 0.
int HttpClient::cookies(std::vector<std::string>& list) const {
    info_list(CURLINFO_COOKIELIST, list);
    return static_cast<int>(list.size());
}
