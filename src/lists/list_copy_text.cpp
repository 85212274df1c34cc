/*
 * Builds the clipboard text of list rows, one tab-joined line per row after the header.
 */
#include "lists/list_copy_text.h"

namespace {

void add_line(std::string& text, const std::vector<std::string>& cells) {
    for (size_t c = 0; c < cells.size(); ++c) {
        if (c > 0) {
            text += '\t';
        }
        for (char ch : cells[c]) {
            // Each tab, CR or LF byte becomes one blank, so "a\r\nb" gives "a  b".
            text += (ch == '\t' || ch == '\n' || ch == '\r') ? ' ' : ch;
        }
    }
    text += '\n';
}

}  // namespace

std::string tab_separated_text(const std::vector<std::string>& header,
                               const std::vector<std::vector<std::string>>& rows) {
    std::string text;
    add_line(text, header);
    for (const auto& row : rows) {
        add_line(text, row);
    }
    return text;
}
