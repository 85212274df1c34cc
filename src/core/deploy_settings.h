#pragma once

#include <string>

#include "core/file_trust.h"
#include "core/tls_mode.h"

// Where the service runs: read from deploy.ini (section "deploy") in the run
// directory, else from the system-wide one an installed program comes with,
// each key overridden by its XINGHE_* environment variable, else the
// built-in default.
struct DeploySettings {
    // One server or a list of cluster nodes (core/db_host_list.h).
    std::string db_host;
    int db_port = 3306;
    std::string payments_db_password;
    std::string mall_db_password;
    std::string update_host;    // host[:port] of the update server
    std::string decode_host;    // host[:port] of the order-data decoding service
    std::string support_phone;  // printed at the foot of a receipt
    // The support account the header's support link opens a chat with; no
    // link when empty.
    std::string support_account;
    // Encryption of the database connections and the CA (PEM file) that
    // checks the server's certificate; empty: the system's CAs.
    TlsMode db_tls = TlsMode::preferred;
    std::string db_tls_ca;
    // The db_tls text when it names no mode (the program then refuses to
    // start rather than guess); empty otherwise.
    std::string db_tls_invalid;
    // The db_host text when it is not a list of host[:port] entries; empty
    // otherwise.
    std::string db_host_invalid;
    // A deploy.ini in the run directory that was not read because another
    // account could have written it (see file_trust.h); empty otherwise.
    std::string untrusted_file;
    FileTrust untrusted_why = FileTrust::trusted;
    // The system-wide deploy.ini when it is there but this account may not
    // read it (not in the program's group); empty otherwise.
    std::string unreadable_file;
    // Whether deploy.ini or the environment named the database and update
    // hosts (otherwise they are the defaults, which no real deployment uses).
    bool db_host_configured = false;
    bool update_host_configured = false;
};

// The passwords of the client's built-in database accounts, used unless the
// deployment names others.
inline constexpr char kPaymentsDbPassword[] = "Tq7wLm2RbX9kVd4s";
inline constexpr char kMallDbPassword[] = "Hs3uYe8PzK1cWa6n";

// /etc/xinghe/deploy.ini for a program installed under /usr.
extern const char kSystemDeploySettingsFile[];

// deploy.ini in the run directory when it is there, else system_file.
std::string deploy_settings_file(const std::string& system_file = kSystemDeploySettingsFile);

// Reads deploy.ini and the environment now.
DeploySettings load_deploy_settings();

// The settings the program runs with: read once at start-up (or given by
// use_deploy_settings) and kept for the life of the process.
const DeploySettings& deploy_settings();
void use_deploy_settings(DeploySettings settings);
