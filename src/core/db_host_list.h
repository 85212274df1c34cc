#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// deploy.ini's db_host: one database server, or the nodes of a cluster tried
// in order, "host[:port], host[:port], ..." (an IPv6 address in brackets,
// "[::1]:3306"). An entry without a port takes db_port.
struct DbHostPort {
    std::string host;
    int port = 0;
    bool operator==(const DbHostPort&) const = default;
};

// The entries of the list in order; none when an entry is empty or its port
// is not a number from 1 to 65535 (the program then refuses to start rather
// than guess which server was meant).
std::optional<std::vector<DbHostPort>> parse_db_host_list(std::string_view list, int default_port);

// "host:port", "[v6]:port": how the failure log names a node.
std::string db_host_port_text(const DbHostPort& node);
