/*
 * Draws, checks and writes refund passwords of six digits from 1 to 9. Bytes come from getrandom,
 * and only those below 252 are kept, so each digit is equally likely.
 */
#include "staff/refund_password.h"

#include <sys/random.h>

#include <cerrno>

#include "core/replacing_file.h"
#include "core/text_encoding.h"

namespace {

constexpr std::size_t kLength = 6;

// The largest multiple of 9 that a byte can hold: bytes from here up would
// make the low digits more likely, so they are drawn again.
constexpr unsigned kAcceptBelow = 252;

bool read_random(unsigned char* bytes, std::size_t size) {
    while (size > 0) {
        // getrandom may return fewer bytes than asked for, or fail with EINTR on a signal; the
        // loop keeps asking until the buffer is full and gives up on any other error.
        ssize_t n = ::getrandom(bytes, size, 0);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

bool is_refund_password(std::string_view text) {
    if (text.size() != kLength) {
        return false;
    }
    for (char c : text) {
        if (c < '1' || c > '9') {
            return false;
        }
    }
    return true;
}

std::string draw_refund_password() {
    std::string password;
    unsigned char pool[16];
    // Bytes are drawn 16 at a time until six are accepted; only 4 of the 256 byte values are
    // thrown away.
    while (password.size() < kLength) {
        if (!read_random(pool, sizeof pool)) {
            return {};
        }
        for (unsigned char byte : pool) {
            if (byte < kAcceptBelow && password.size() < kLength) {
                // Byte 200 gives 200 % 9 = 2, so the digit '3'; byte 251 gives 8, so '9'. The
                // digit '0' is never produced.
                password.push_back(static_cast<char>('1' + byte % 9));
            }
        }
    }
    return password;
}

std::string refund_password_file_bytes(std::string_view password) {
    return to_gbk("您的退款密码是：") + std::string(password);
}

bool write_refund_password_file(const std::string& path, std::string_view password) {
    // Only a valid password is written, so nothing but six digits ever follows the prefix in the
    // file.
    if (!is_refund_password(password)) {
        return false;
    }
    // Mode 0600 lets only the file's owner read and write it.
    return replace_file_contents(path, refund_password_file_bytes(password), 0600);
}
