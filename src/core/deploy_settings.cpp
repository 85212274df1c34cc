#include "core/deploy_settings.h"

#include <cstdlib>
#include <optional>

#include "core/number_text.h"
#include "core/run_directory.h"
#include "core/settings_file.h"

#ifndef XINGHE_SYSTEM_DEPLOY_SETTINGS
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

}  // namespace

std::string deploy_settings_file(const std::string& system_file) {
    std::string beside = run_file("deploy.ini");
    return file_exists(beside) ? beside : system_file;
}

DeploySettings load_deploy_settings() {
    const std::string file = deploy_settings_file();
    DeploySettings settings;
    settings.db_host =
        setting(file, "db_host", "XINGHE_DB_HOST", "127.0.0.1", &settings.db_host_configured);
    int port = text_to_int(setting(file, "db_port", "XINGHE_DB_PORT", "3306"));
    settings.db_port = (port > 0 && port < 65536) ? port : 3306;
    settings.payments_db_password =
        setting(file, "payments_db_password", "XINGHE_PAYMENTS_DB_PASSWORD", kPaymentsDbPassword);
    settings.mall_db_password =
        setting(file, "mall_db_password", "XINGHE_MALL_DB_PASSWORD", kMallDbPassword);
    settings.update_host = setting(file, "update_host", "XINGHE_UPDATE_HOST", "127.0.0.1",
                                   &settings.update_host_configured);
    settings.decode_host = setting(file, "decode_host", "XINGHE_DECODE_HOST", "127.0.0.1");
    settings.support_phone = setting(file, "support_phone", "XINGHE_SUPPORT_PHONE", "400-000-0000");
    settings.support_account = setting(file, "support_account", "XINGHE_SUPPORT_ACCOUNT", "");
    return settings;
}

const DeploySettings& deploy_settings() {
    std::optional<DeploySettings>& settings = current_settings();
    if (!settings) {
        settings = load_deploy_settings();
    }
    return *settings;
}

void use_deploy_settings(DeploySettings settings) {
    current_settings() = std::move(settings);
}
