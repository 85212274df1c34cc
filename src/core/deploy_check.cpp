/*
 * Turns the deploy settings into the one refusal text the program shows before it starts, or empty
 * text when it may start. deployment_refusal_message checks, in order, the untrusted run-directory
 * file, the unreadable system file, a bad db_tls and a bad db_host, and returns the first that
 * applies. Only when none applies does it fall through to the message built from
 * unconfigured_deploy_keys.
 */
#include "core/deploy_check.h"

#include <pwd.h>
#include <unistd.h>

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
        // Keys and their variables are joined with the Chinese enumeration comma; any key other
        // than db_host is taken to be update_host, the only other key unconfigured_deploy_keys can
        // return.
        names += (names.empty() ? "" : "、") + key;
        variables += (variables.empty() ? "" : "、") +
                     std::string(key == "db_host" ? "XINGHE_DB_HOST" : "XINGHE_UPDATE_HOST");
    }
    return "程序的部署设置不完整，无法启动：运行目录 " + run_directory +
           " 中的 deploy.ini（[deploy] 节）缺少 " + names + "，环境变量 " + variables +
           " 也没有设置。请补全 deploy.ini 后重新启动程序。";
}

namespace {

std::string account_name() {
    // geteuid is the effective account, the same one file_trust judges against; when it has no
    // passwd entry the message shows a placeholder for the user to replace.
    if (const passwd* entry = ::getpwuid(::geteuid())) {
        return entry->pw_name;
    }
    return "<账户名>";
}

}  // namespace

std::string deployment_refusal_message(const DeploySettings& settings,
                                       const std::string& run_directory) {
    if (!settings.untrusted_file.empty()) {
        return untrusted_file_message("部署设置文件", settings.untrusted_file,
                                      settings.untrusted_why);
    }
    if (!settings.unreadable_file.empty()) {
        return "无法读取部署设置文件 " + settings.unreadable_file + "：只有 root 和用户组 " +
               kProgramGroup + " 的成员可以读取它。请让管理员执行 sudo adduser " + account_name() +
               " " + kProgramGroup + "，然后注销并重新登录，再启动程序。";
    }
    if (!settings.db_tls_invalid.empty()) {
        return "部署设置 db_tls 的值“" + settings.db_tls_invalid +
               "”无效：只能是 off、preferred、required 或 verify。请改正 deploy.ini（或环境变量 "
               "XINGHE_DB_TLS）后重新启动程序。";
    }
    if (!settings.db_host_invalid.empty()) {
        return "部署设置 db_host 的值“" + settings.db_host_invalid +
               "”无效：应是一台数据库服务器，或用逗号隔开的几台，每台写作 主机 或 主机:端口"
               "（例如 10.0.0.11:3306, 10.0.0.12:3306）。请改正 deploy.ini（或环境变量 "
               "XINGHE_DB_HOST）后重新启动程序。";
    }
    return unconfigured_deployment_message(settings, run_directory);
}
