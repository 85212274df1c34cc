/*
 * Reads and writes the remember-credentials settings in Conf.ini in the run directory; the UID key
 * holds empty text for remembering and "1" for not. Start-up loads the flag into the session, the
 * toggle flips it, and after a successful sign-in the user name and password are written scrambled
 * with kCredentialKey.
 */
#include "login/remembered_credentials.h"

#include "core/credentials.h"
#include "core/run_directory.h"
#include "core/session.h"
#include "core/settings_file.h"

std::string conf_ini_path() {
    return run_file("Conf.ini");
}

RememberedCredentials load_remembered_credentials(Session& session) {
    const std::string path = conf_ini_path();
    if (!file_exists(path)) {
        write_setting(path, "Conf", "UID", "");
    }
    session.uid_flag = read_setting(path, "Conf", "UID");
    RememberedCredentials credentials;
    // Any non-empty UID, not just "1", reads as not remembering.
    credentials.remember = session.uid_flag.empty();
    if (credentials.remember) {
        credentials.user = unscramble(read_setting(path, "Conf", "user"), kCredentialKey);
        credentials.password = unscramble(read_setting(path, "Conf", "Passwd"), kCredentialKey);
    }
    return credentials;
}

RememberToggle toggle_remember(Session& session) {
    const std::string path = conf_ini_path();
    session.uid_flag = read_setting(path, "Conf", "UID");
    // Example: UID "1" means not remembering, so now_remembering is true and "" is written; if
    // that write fails, remembering falls back to false.
    const bool now_remembering = session.uid_flag == "1";
    RememberToggle toggle;
    toggle.saved = write_setting(path, "Conf", "UID", now_remembering ? "" : "1");
    toggle.remembering = toggle.saved ? now_remembering : !now_remembering;
    return toggle;
}

bool remember_credentials(const std::string& user, const std::string& password) {
    const std::string path = conf_ini_path();
    if (!make_owner_only(path)) {
        return false;  // the password never goes into a file others can read
    }
    bool ok = write_setting(path, "Conf", "user", scramble(user, kCredentialKey));
    // Both writes are attempted even when the first fails; false if either failed.
    return write_setting(path, "Conf", "Passwd", scramble(password, kCredentialKey)) && ok;
}

std::string settings_not_saved_message(const std::string& path) {
    return "无法保存设置：文件 " + path + " 不能写入（请检查该文件和所在文件夹的写入权限）。";
}
