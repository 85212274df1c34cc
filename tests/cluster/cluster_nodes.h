#pragma once

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "core/db_host_list.h"
#include "db/database.h"

// The three-node cluster that scripts/services/start --cluster made (the
// cluster label's tests run against it, one program at a time, since they
// stop and isolate its nodes).

// The nodes in the order XINGHE_DB_HOST lists them.
std::vector<DbHostPort> cluster_nodes();
// "host:port" of one node (1-based), for a host list of a test's own.
std::string cluster_node_text(int node);

// The node the connection's session is on: 1, 2 or 3 (0 when the session is
// gone or the server is not a cluster node).
int session_node(DbConnection* db);

// Statements as the administrator of one node, over its socket.
void run_node_admin_sql(int node, const std::string& statements);

// Kills and cuts off nodes for a test; when it goes, every node it took is
// brought back and synced, so each test finds the whole cluster.
class ClusterNodes {
public:
    ClusterNodes() = default;
    ~ClusterNodes();
    ClusterNodes(const ClusterNodes&) = delete;
    ClusterNodes& operator=(const ClusterNodes&) = delete;

    // SIGKILL, as a node whose machine fails.
    void kill_node(int node);
    // Cut off from the others: it stays up but leaves the cluster's primary
    // component, and refuses statements with error 1047.
    void cut_off_node(int node);

private:
    std::array<bool, 4> killed_{};
    std::array<bool, 4> cut_off_{};
};
