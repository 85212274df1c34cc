// The parts of a web request that read text from the other side: the raw
// response headers (status line, Set-Cookie lines) and the cookie merge, and
// the header assembly and URL parts that take the caller's texts. None may
// crash, and merging what was received into what is sent keeps the merged
// text free of deleted cookies.
#include <fuzzer/FuzzedDataProvider.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "mall/web_request.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    std::string sent = input.ConsumeRandomLengthString(256);
    const std::string url = input.ConsumeRandomLengthString(256);
    const int method = input.ConsumeIntegral<int>();
    const std::string raw_headers = input.ConsumeRemainingBytesAsString();

    web_response_status(raw_headers);
    const std::string received = received_cookies(raw_headers);
    const std::string merged = merge_cookies(sent, received);
    if (merged != sent) {
        std::abort();  // the merge leaves its result in the cookies to send
    }
    assemble_request_headers(raw_headers, url, method, merged);
    web_request_agent(raw_headers);
    web_url_parts(url);
    return 0;
}
