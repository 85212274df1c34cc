#include "export/export_folder.h"

#include <filesystem>
#include <system_error>

#include "core/run_directory.h"
#include "core/settings_file.h"
#include "core/text_encoding.h"

namespace {

constexpr char kSettingsFile[] = "export.ini";
constexpr char kSection[] = "export";
constexpr char kFolderKey[] = "folder";

bool is_folder(const std::string& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_directory(path, error);
}

}  // namespace

std::string remembered_export_folder() {
    std::string folder = read_setting(run_file(kSettingsFile), kSection, kFolderKey);
    return is_folder(folder) ? folder : std::string();
}

bool remember_export_folder(const std::string& folder) {
    // A folder the settings file would keep as another name ("?" for what
    // GBK lacks) is not kept at all.
    if (!is_folder(folder) || gbk_round_trip(folder) != folder) {
        return false;
    }
    if (read_setting(run_file(kSettingsFile), kSection, kFolderKey) == folder) {
        return true;
    }
    return write_setting(run_file(kSettingsFile), kSection, kFolderKey, folder);
}
