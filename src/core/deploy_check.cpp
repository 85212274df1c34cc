#include "core/deploy_check.h"

#include "core/deploy_settings.h"

std::vector<std::string> unconfigured_deploy_keys(const DeploySettings& settings) {
    std::vector<std::string> keys;
    if (!settings.db_host_configured) {
        keys.emplace_back("db_host");
    }
    if (!settings.update_host_configured) {
        keys.emplace_back("update_host");
    }
    return keys;
}

std::string unconfigured_deployment_message(const DeploySettings& settings,
                                            const std::string& run_directory) {
    const std::vector<std::string> keys = unconfigured_deploy_keys(settings);
    if (keys.empty()) {
        return {};
    }
    std::string names;
    std::string variables;
    for (const std::string& key : keys) {
        names += (names.empty() ? "" : "、") + key;
        variables += (variables.empty() ? "" : "、") +
                     std::string(key == "db_host" ? "XINGHE_DB_HOST" : "XINGHE_UPDATE_HOST");
    }
    return "程序的部署设置不完整，无法启动：运行目录 " + run_directory +
           " 中的 deploy.ini（[deploy] 节）缺少 " + names + "，环境变量 " + variables +
           " 也没有设置。请补全 deploy.ini 后重新启动程序。";
}
