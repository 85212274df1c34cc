/*
 * Parses a comma-separated list of database nodes into host and port pairs, and writes one pair
 * back as text. parse_db_host_list cuts the list at each comma and trims the piece. It hands the
 * piece to entry_of, which splits off a bracketed or colon-separated port and checks it with
 * port_of; any bad entry rejects the whole list. db_host_port_text goes the other way, putting
 * brackets around hosts that contain a colon.
 */
#include "core/db_host_list.h"

#include <charconv>

namespace {

std::string_view trimmed(std::string_view text) {
    constexpr std::string_view kSpace = " \t\r\n";
    const size_t first = text.find_first_not_of(kSpace);
    if (first == std::string_view::npos) {
        return {};
    }
    // Once a non-blank character exists, find_last_not_of finds one too, so the length is at least
    // 1.
    return text.substr(first, text.find_last_not_of(kSpace) - first + 1);
}

std::optional<int> port_of(std::string_view text) {
    int port = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), port);
    // from_chars takes no "+" or blanks, and it must consume the whole text, so "3306x", "+3306"
    // and "0" all fail.
    if (error != std::errc() || end != text.data() + text.size() || port < 1 || port > 65535) {
        return std::nullopt;
    }
    return port;
}

std::optional<DbHostPort> entry_of(std::string_view entry, int default_port) {
    DbHostPort node{std::string(), default_port};
    std::string_view port_text;
    if (entry.starts_with('[')) {
        const size_t close = entry.find(']');
        // close == 1 is "[]", an empty host.
        if (close == std::string_view::npos || close == 1) {
            return std::nullopt;
        }
        node.host = std::string(entry.substr(1, close - 1));
        const std::string_view rest = entry.substr(close + 1);
        if (!rest.empty()) {
            if (!rest.starts_with(':')) {
                return std::nullopt;
            }
            port_text = rest.substr(1);
            if (port_text.empty()) {
                return std::nullopt;
            }
        }
    } else {
        const size_t colon = entry.find(':');
        // A differing first and last colon means two or more colons, e.g. "::1", which cannot be
        // host:port; such an entry keeps the default port.
        if (colon != entry.rfind(':')) {
            // A bare IPv6 address: its colons are not a port.
            node.host = std::string(entry);
            return node;
        }
        node.host = std::string(trimmed(entry.substr(0, colon)));
        if (colon != std::string_view::npos) {
            port_text = trimmed(entry.substr(colon + 1));
            if (port_text.empty()) {
                return std::nullopt;
            }
        }
    }
    if (node.host.empty()) {
        return std::nullopt;
    }
    if (!port_text.empty()) {
        const std::optional<int> port = port_of(port_text);
        if (!port) {
            return std::nullopt;
        }
        node.port = *port;
    }
    return node;
}

}  // namespace

std::optional<std::vector<DbHostPort>> parse_db_host_list(std::string_view list, int default_port) {
    std::vector<DbHostPort> nodes;
    while (true) {
        const size_t comma = list.find(',');
        // With no comma, substr(0, npos) takes the rest; an empty list or a trailing comma yields
        // an empty entry, which entry_of refuses.
        const std::string_view entry = trimmed(list.substr(0, comma));
        std::optional<DbHostPort> node = entry_of(entry, default_port);
        if (!node) {
            return std::nullopt;
        }
        nodes.push_back(std::move(*node));
        if (comma == std::string_view::npos) {
            return nodes;
        }
        list.remove_prefix(comma + 1);
    }
}

std::string db_host_port_text(const DbHostPort& node) {
    // e.g. {"::1", 3306} gives "[::1]:3306" and {"db1", 3307} gives "db1:3307".
    const bool v6 = node.host.find(':') != std::string::npos;
    return (v6 ? "[" + node.host + "]" : node.host) + ":" + std::to_string(node.port);
}
