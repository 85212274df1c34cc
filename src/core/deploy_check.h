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

// The system group whose members may read the system-wide deploy.ini.
inline constexpr char kProgramGroup[] = "xinghe";

// Why the program cannot start with these settings, and what to do: a
// deploy.ini in the run directory that another account could have written,
// a system-wide one this account may not read, a db_tls that names no mode,
// or the keys above. Empty text when it can start.
std::string deployment_refusal_message(const DeploySettings& settings,
                                       const std::string& run_directory);
