/*
 * Loads the deployment settings once and keeps them for the process. load_deploy_settings picks
 * deploy.ini beside the program or the system-wide file. It refuses a run-directory file that
 * fails file_trust and notes a system file this account cannot read. It then reads each key
 * through setting, where a non-empty environment variable beats the file and the file beats the
 * default. Values that do not parse are kept as text for deployment_refusal_message rather than
 * failing here. deploy_settings loads on its first call into the static that use_deploy_settings
 * replaces.
 */
#include "core/deploy_settings.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <mutex>
#include <optional>
#include <set>

#include "core/db_host_list.h"
#include "core/failure_log.h"
#include "core/file_trust.h"
#include "core/number_text.h"
#include "core/run_directory.h"
#include "core/settings_file.h"

#ifndef XINGHE_SYSTEM_DEPLOY_SETTINGS
// A build can define XINGHE_SYSTEM_DEPLOY_SETTINGS to move the system-wide file.
#define XINGHE_SYSTEM_DEPLOY_SETTINGS "/etc/xinghe/deploy.ini"
#endif
const char kSystemDeploySettingsFile[] = XINGHE_SYSTEM_DEPLOY_SETTINGS;

namespace {

std::optional<DeploySettings>& current_settings() {
    static std::optional<DeploySettings> settings;
    return settings;
}

std::string setting(const std::string& file, const char* key, const char* variable,
                    const std::string& fallback, bool* configured = nullptr) {
    // configured starts true so that a value from the environment counts; it turns false only when
    // neither the variable nor the file gives a value and the fallback is used.
    if (configured) {
        *configured = true;
    }
    if (const char* value = std::getenv(variable); value && *value) {
        return value;
    }
    std::string value = read_setting(file, "deploy", key);
    if (value.empty() && configured) {
        *configured = false;
    }
    return value.empty() ? fallback : value;
}

// A password in a file every local account can read is as good as
// published; said once per file and process, the passwords themselves never.
void report_readable_passwords(const std::string& file) {
    if (file.empty() || !readable_by_everyone(file)) {
        return;
    }
    if (read_setting(file, "deploy", "payments_db_password").empty() &&
        read_setting(file, "deploy", "mall_db_password").empty()) {
        return;
    }
    // The set remembers files already reported, so loading the settings again logs nothing new;
    // the mutex guards the set against concurrent loads.
    static std::mutex mutex;
    static std::set<std::string> reported;
    {
        std::lock_guard lock(mutex);
        if (!reported.insert(file).second) {
            return;
        }
    }
    report_failure(FailureArea::file,
                   file +
                       " holds a database password and every local account can read it: "
                       "make it readable by root and the program's group only (chmod 640)");
}

}  // namespace

std::optional<TlsMode> parse_tls_mode(std::string_view text) {
    // Surrounding blanks are dropped and each character is lowered before comparing against the
    // lowercase names, so " Verify " matches verify.
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front()))) {
        text.remove_prefix(1);
    }
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) {
        text.remove_suffix(1);
    }
    for (TlsMode mode : {TlsMode::off, TlsMode::preferred, TlsMode::required, TlsMode::verify}) {
        const std::string_view name = tls_mode_name(mode);
        if (text.size() == name.size() &&
            std::equal(text.begin(), text.end(), name.begin(), [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) == b;
            })) {
            return mode;
        }
    }
    return std::nullopt;
}

std::string_view tls_mode_name(TlsMode mode) {
    switch (mode) {
        case TlsMode::off:
            return "off";
        case TlsMode::preferred:
            return "preferred";
        case TlsMode::required:
            return "required";
        case TlsMode::verify:
            return "verify";
    }
    // Reached only for a value outside the four enumerators.
    return "preferred";
}

std::string deploy_settings_file(const std::string& system_file) {
    std::string beside = run_file("deploy.ini");
    return file_exists(beside) ? beside : system_file;
}

DeploySettings load_deploy_settings() {
    std::string file = deploy_settings_file();
    DeploySettings settings;
    if (file == run_file("deploy.ini")) {
        // Whoever may write it could point the program at a server of theirs.
        settings.untrusted_why = file_trust(file);
        if (settings.untrusted_why != FileTrust::trusted &&
            settings.untrusted_why != FileTrust::missing) {
            settings.untrusted_file = file;
            file.clear();
        }
    } else if (file_exists(file) && ::access(file.c_str(), R_OK) != 0) {
        settings.unreadable_file = file;
    }
    report_readable_passwords(file);
    settings.db_host =
        setting(file, "db_host", "XINGHE_DB_HOST", "127.0.0.1", &settings.db_host_configured);
    int port = text_to_int(setting(file, "db_port", "XINGHE_DB_PORT", "3306"));
    // A port that does not read as 1 to 65535 falls back to 3306: "70000" and "abc" (read as 0)
    // both give 3306.
    settings.db_port = (port > 0 && port < 65536) ? port : 3306;
    // The list is parsed only to check it; the text stays in db_host, and a failure only fills
    // db_host_invalid.
    if (!parse_db_host_list(settings.db_host, settings.db_port)) {
        settings.db_host_invalid = settings.db_host;
    }
    settings.payments_db_password =
        setting(file, "payments_db_password", "XINGHE_PAYMENTS_DB_PASSWORD", kPaymentsDbPassword);
    settings.mall_db_password =
        setting(file, "mall_db_password", "XINGHE_MALL_DB_PASSWORD", kMallDbPassword);
    settings.update_host = setting(file, "update_host", "XINGHE_UPDATE_HOST", "127.0.0.1",
                                   &settings.update_host_configured);
    settings.decode_host = setting(file, "decode_host", "XINGHE_DECODE_HOST", "127.0.0.1");
    settings.support_phone = setting(file, "support_phone", "XINGHE_SUPPORT_PHONE", "400-000-0000");
    settings.support_account = setting(file, "support_account", "XINGHE_SUPPORT_ACCOUNT", "");
    const std::string tls = setting(file, "db_tls", "XINGHE_DB_TLS", "preferred");
    if (const std::optional<TlsMode> mode = parse_tls_mode(tls)) {
        settings.db_tls = *mode;
    } else {
        // An unknown db_tls text selects the strictest mode, and the text is kept so that the
        // start is refused.
        settings.db_tls = TlsMode::verify;
        settings.db_tls_invalid = tls;
    }
    settings.db_tls_ca = setting(file, "db_tls_ca", "XINGHE_DB_TLS_CA", "");
    return settings;
}

const DeploySettings& deploy_settings() {
    std::optional<DeploySettings>& settings = current_settings();
    if (!settings) {
        // Loaded lazily on the first call; later calls return the same object until
        // use_deploy_settings replaces it.
        settings = load_deploy_settings();
    }
    return *settings;
}

void use_deploy_settings(DeploySettings settings) {
    current_settings() = std::move(settings);
}
