/*
 * Joins trimmed parts into a file name one character at a time, replacing the unfit ones, and cuts
 * a time box's text down to its date.
 */
#include "export/export_name.h"

namespace {

bool unfit_for_a_name(char c) {
    // Bytes from 0x80 up pass, so each byte of a multi-byte UTF-8 character such as "账" is copied
    // unchanged.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) {
        return true;
    }
    switch (c) {
        case '/':
        case '\\':
        case ':':
        case '*':
        case '?':
        case '"':
        case '<':
        case '>':
        case '|':
            return true;
        default:
            return false;
    }
}

std::string_view trimmed(std::string_view text) {
    // Only spaces and tabs count as blanks; a text of nothing else trims to empty.
    const size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) {
        return {};
    }
    return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

}  // namespace

std::string export_name(const std::vector<std::string>& parts) {
    std::string name;
    for (const std::string& part : parts) {
        const std::string_view text = trimmed(part);
        if (text.empty()) {
            continue;
        }
        if (!name.empty()) {
            name += '_';
        }
        for (char c : text) {
            name += unfit_for_a_name(c) ? '-' : c;
        }
    }
    // A name starting with a dot would be a hidden file.
    if (!name.empty() && name.front() == '.') {
        name.front() = '-';
    }
    return name;
}

std::string export_name_date(std::string_view box_text) {
    const std::string_view text = trimmed(box_text);
    // With no blank inside, find_first_of gives npos and the whole trimmed text is kept.
    return std::string(text.substr(0, text.find_first_of(" \t")));
}
