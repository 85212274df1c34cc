/*
 * Routes failure reports to a sink the program installs, and supplies the helpers that keep
 * values, user names and credentials out of what is reported. The sink is one atomic function
 * pointer, so set_failure_sink and report_failure may run on any thread. without_quoted_parts and
 * statement_summary both use skip_quoted to step over literals, so nothing between quotes reaches
 * their output.
 */
#include "core/failure_log.h"

#include <atomic>
#include <cctype>

namespace {

// nullptr until set_failure_sink is called; reports made before then are dropped.
std::atomic<FailureSink> current_sink{nullptr};

bool is_name_char(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$' || c == '.';
}

bool is_quote(char c) {
    return c == '\'' || c == '"' || c == '`';
}

// Index just past the literal that opens at text[at], honouring backslash
// escapes and doubled quotes.
size_t skip_quoted(std::string_view text, size_t at) {
    const char quote = text[at];
    size_t i = at + 1;
    while (i < text.size()) {
        if (text[i] == '\\') {
            // A backslash skips itself and the next character; this can step past the end, and the
            // function then returns text.size() as for an unterminated literal.
            i += 2;
        } else if (text[i] == quote) {
            // A doubled quote is an escaped quote inside the literal: in 'it''s' the scan goes on
            // to the last quote.
            if (i + 1 < text.size() && text[i + 1] == quote) {
                i += 2;
            } else {
                return i + 1;
            }
        } else {
            ++i;
        }
    }
    // An unterminated literal runs to the end of the text.
    return text.size();
}

bool same_word(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) {
        return false;
    }
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != upper[i]) {
            return false;
        }
    }
    return true;
}

std::string upper(std::string_view word) {
    std::string result(word);
    for (char& c : result) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return result;
}

}  // namespace

void set_failure_sink(FailureSink sink) {
    // The release store pairs with the acquire load in report_failure, so a thread that loads the
    // new sink also sees what was written before it was stored.
    current_sink.store(sink, std::memory_order_release);
}

void report_failure(FailureArea area, std::string_view message) {
    if (FailureSink sink = current_sink.load(std::memory_order_acquire)) {
        sink(area, std::string(message));
    }
}

std::string without_quoted_parts(std::string_view text) {
    std::string result;
    size_t i = 0;
    while (i < text.size()) {
        if (is_quote(text[i])) {
            result += "'…'";
            i = skip_quoted(text, i);
        } else {
            result += text[i++];
        }
    }
    return result;
}

std::string statement_summary(std::string_view statement) {
    // Words outside quotes, in order; a table name is the word right after
    // FROM, INTO or UPDATE (back quotes around it are dropped).
    std::string first;
    std::string table;
    bool table_follows = false;
    size_t i = 0;
    // The scan stops as soon as a table is found, so later words are never looked at.
    while (i < statement.size() && table.empty()) {
        const char c = statement[i];
        if (c == '`' && table_follows) {
            size_t end = skip_quoted(statement, i);
            std::string_view name;
            if (end >= i + 2 && statement[end - 1] == '`') {
                name = statement.substr(i + 1, end - i - 2);
            }
            // A back-quoted name is kept only when it is 1 to 64 name characters; otherwise it is
            // dropped and no table is taken at this place.
            bool plain = !name.empty() && name.size() <= 64;
            for (char n : name) {
                plain = plain && is_name_char(n);
            }
            if (plain) {
                table = std::string(name);
            }
            table_follows = false;
            i = end;
        } else if (is_quote(c)) {
            table_follows = false;
            i = skip_quoted(statement, i);
        } else if (is_name_char(c)) {
            size_t end = i;
            while (end < statement.size() && is_name_char(statement[end])) {
                ++end;
            }
            std::string_view word = statement.substr(i, end - i);
            if (first.empty()) {
                first = upper(word);
                // A leading UPDATE makes the next word the table, e.g. "update members set ..."
                // gives "UPDATE on members".
                table_follows = same_word(word, "UPDATE");
            } else if (table_follows) {
                if (word.size() <= 64) {
                    table = std::string(word);
                }
                table_follows = false;
            } else {
                table_follows = same_word(word, "FROM") || same_word(word, "INTO");
            }
            i = end;
        } else {
            ++i;
        }
    }
    return table.empty() ? first : first + " on " + table;
}

std::string url_without_secrets(std::string_view url) {
    std::string_view scheme;
    if (size_t colon = url.find("://"); colon != std::string_view::npos) {
        scheme = url.substr(0, colon + 3);
        url.remove_prefix(colon + 3);
    }
    size_t end = url.find_first_of("?#");
    std::string_view rest = url.substr(0, end);
    size_t path_at = rest.find('/');
    std::string_view authority = rest.substr(0, path_at);
    if (size_t at = authority.rfind('@'); at != std::string_view::npos) {
        authority.remove_prefix(at + 1);
    }
    std::string_view path = path_at == std::string_view::npos ? "" : rest.substr(path_at);
    return std::string(scheme) + std::string(authority) + std::string(path);
}
