/*
 * Decides which texts may be pasted bare, collects a Statement's pieces, and renders them as text
 * with quoted values backslash-escaped. Every << overload funnels into add, so neighbouring
 * literal pieces are merged in one place. A bare piece that fails is_bare_number clears
 * well_formed_, which db_execute checks before sending.
 */
#include "db/statement.h"

#include <algorithm>

bool is_bare_number(std::string_view text) {
    // One literal and nothing the server could read as arithmetic on it:
    // "12-3" would be 9, "1e1" 10.
    auto digits = [&text] {
        // For an all-digit text find_first_not_of gives npos, and min clamps it to the size, so n
        // counts the leading digits. For example, "12.5" gives n = 2 and leaves ".5".
        const size_t n = std::min(text.find_first_not_of("0123456789"), text.size());
        text.remove_prefix(n);
        return n > 0;
    };
    if (!text.empty() && text.front() == '-') {
        text.remove_prefix(1);
    }
    if (!digits()) {
        return false;
    }
    if (!text.empty() && text.front() == '.') {
        text.remove_prefix(1);
        if (!digits()) {
            return false;
        }
    }
    // Any text left over makes it fail, such as the "-3" of "12-3" or the "e1" of "1e1". An empty
    // text already fails at the first digits call.
    return text.empty();
}

void Statement::add(Kind kind, std::string_view text) {
    // Neighbouring literal pieces are one piece: fewer conversions when sent.
    if (kind == Kind::sql && !pieces_.empty() && pieces_.back().kind == Kind::sql) {
        pieces_.back().text += text;
        return;
    }
    pieces_.push_back(Piece{kind, std::string(text)});
}

Statement& Statement::operator<<(std::string_view sql) {
    if (!sql.empty()) {
        add(Kind::sql, sql);
    }
    return *this;
}

Statement& Statement::operator<<(Quoted value) {
    add(Kind::quoted, value.text);
    return *this;
}

Statement& Statement::operator<<(Bare value) {
    if (!is_bare_number(value.number)) {
        // The piece is still added, so pieces() shows it. The flag stays false from here on, even
        // after later valid bare pieces.
        well_formed_ = false;
    }
    add(Kind::bare, value.number);
    return *this;
}

Statement& Statement::operator<<(const Statement& other) {
    for (const Piece& piece : other.pieces_) {
        add(piece.kind, piece.text);
    }
    well_formed_ = well_formed_ && other.well_formed_;
    return *this;
}

std::string Statement::text() const {
    std::string out;
    for (const Piece& piece : pieces_) {
        if (piece.kind == Kind::quoted) {
            out += escape_for_literal(piece.text);
        } else {
            out += piece.text;
        }
    }
    return out;
}

std::string escape_for_literal(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '\0':
                out += "\\0";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\'':
                out += "\\'";
                break;
            case '"':
                out += "\\\"";
                break;
            case '\x1a':
                out += "\\Z";
                break;
            default:
                out += c;
        }
    }
    return out;
}
