#pragma once

#include <string>
#include <string_view>
#include <vector>

// A statement as the client builds it: literal SQL pieces joined with the
// values that are pasted into it. The database layer renders it for the
// connection it goes out on, converting each piece to the wire's GBK once and
// escaping each quoted value for that connection, so a pasted text can never
// end its literal or add a statement.

// A text pasted between the single quotes that the literal pieces around it
// write. LIKE patterns keep % and _ as wildcards.
struct Quoted {
    std::string_view text;
};
// A number pasted bare (the seconds texts, a fee rate, a mall account id).
// Only a plain decimal may go in: anything else makes the statement one
// that is never sent.
struct Bare {
    std::string_view number;
};

inline Quoted quoted_text(std::string_view text) {
    return Quoted{text};
}
inline Bare bare_value(std::string_view number) {
    return Bare{number};
}

// Whether a text may be pasted bare: a plain decimal, [-]digits[.digits]
// (1765209600, -590114880, 0.0038). Nothing the server would compute on,
// as "12-3" or "1e1", passes.
bool is_bare_number(std::string_view text);

class Statement {
public:
    enum class Kind : unsigned char { sql, quoted, bare };
    struct Piece {
        Kind kind;
        std::string text;  // UTF-8
    };

    Statement() = default;
    explicit Statement(std::string_view sql) { *this << sql; }

    Statement& operator<<(std::string_view sql);
    Statement& operator<<(Quoted value);
    Statement& operator<<(Bare value);
    Statement& operator<<(const Statement& other);

    bool empty() const { return pieces_.empty(); }
    // False when a bare piece is not a number.
    bool well_formed() const { return well_formed_; }
    const std::vector<Piece>& pieces() const { return pieces_; }

    // The statement as text, each quoted value escaped as a server in its
    // default mode reads it. For ordinary values (names, ids, dates,
    // amounts) this is exactly the text that goes out.
    std::string text() const;

private:
    void add(Kind kind, std::string_view text);

    std::vector<Piece> pieces_;
    bool well_formed_ = true;
};

// Backslash escaping of a text for a literal, as the client library escapes
// for a server in its default mode; used where no connection is at hand.
std::string escape_for_literal(std::string_view text);
