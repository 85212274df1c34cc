/*
 * Checks parse_db_host_list, which splits a comma-separated host list into host and port pairs,
 * using 3306 where an entry has no port and accepting bracketed IPv6 hosts. It also checks
 * db_host_port_text, which writes a pair back in host:port form.
 */
#include "core/db_host_list.h"

#include <gtest/gtest.h>

namespace {

using Nodes = std::vector<DbHostPort>;

TEST(DbHostList, reads_one_server_or_the_nodes_of_a_cluster_in_order) {
    struct Case {
        const char* list;
        Nodes nodes;
    };
    const Case cases[] = {
        {"10.0.0.5", {{"10.0.0.5", 3306}}},
        {" db.example ", {{"db.example", 3306}}},
        {"10.0.0.11:3307", {{"10.0.0.11", 3307}}},
        {"10.0.0.11:3306, 10.0.0.12:3307,10.0.0.13",
         {{"10.0.0.11", 3306}, {"10.0.0.12", 3307}, {"10.0.0.13", 3306}}},
        {"[fd00::1]:3310, [fd00::2]", {{"fd00::1", 3310}, {"fd00::2", 3306}}},
        {"fd00::1", {{"fd00::1", 3306}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(parse_db_host_list(c.list, 3306), c.nodes);
    }
}

TEST(DbHostList, refuses_an_empty_entry_or_a_port_that_is_not_one) {
    for (const char* list :
         {"", " ", "10.0.0.11,", ", 10.0.0.11", "10.0.0.11,,10.0.0.12", "10.0.0.11:", ":3306",
          "10.0.0.11:0", "10.0.0.11:65536", "10.0.0.11:33o6", "10.0.0.11:-1", "[fd00::1",
          "[fd00::1]3306", "[]:3306"}) {
        SCOPED_TRACE(list);
        // Any single bad entry makes the whole list parse to no value, never to a partial list.
        EXPECT_FALSE(parse_db_host_list(list, 3306).has_value());
    }
}

TEST(DbHostList, names_a_node_as_the_failure_log_writes_it) {
    EXPECT_EQ(db_host_port_text({"10.0.0.11", 3307}), "10.0.0.11:3307");
    // An IPv6 host is bracketed so that its colons are not read as the port separator.
    EXPECT_EQ(db_host_port_text({"fd00::1", 3306}), "[fd00::1]:3306");
}

}  // namespace
