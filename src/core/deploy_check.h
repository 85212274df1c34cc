#pragma once

#include <string>
#include <vector>

struct DeploySettings;

// Whether the deployment names the servers the start-up needs. Without the
// update host the version check would fail against the default and hand
// over to the updater at every start, which looks like a program that does
// not start.

// The deploy.ini keys of the database and update hosts that neither
// deploy.ini nor the environment named ("db_host", "update_host").
std::vector<std::string> unconfigured_deploy_keys(const DeploySettings& settings);

// The message for those keys: deploy.ini, the run directory and the keys
// with their variables. Empty text when nothing is missing.
std::string unconfigured_deployment_message(const DeploySettings& settings,
                                            const std::string& run_directory);
