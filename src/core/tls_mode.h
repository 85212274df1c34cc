#pragma once

#include <optional>
#include <string_view>

// How the database connections are encrypted (deploy.ini's db_tls), named
// after MariaDB's own clients: preferred is --ssl, verify adds
// --ssl-verify-server-cert.
enum class TlsMode {
    off,        // never encrypted
    preferred,  // encrypted whenever the server offers TLS, in clear otherwise
    required,   // a server without TLS is refused before any statement
    verify,     // required, and the certificate must match the CA and the host name
};

// "off", "preferred", "required" or "verify" in any letter case, blanks
// around them ignored; none for anything else.
std::optional<TlsMode> parse_tls_mode(std::string_view text);
std::string_view tls_mode_name(TlsMode mode);
