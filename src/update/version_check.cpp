/*
 * Decides at start-up whether the updater must take over. run_version_check hands over when
 * version.json is missing from the run directory, or when its system/version setting differs from
 * the version fetched from the update host. The fetch is passed in. The default downloads through
 * HttpClient within a time bound and reads member version from the GBK reply. The hand-over
 * refuses an updater file whose trust check gives anything but trusted or missing: it reports it
 * and gives refuse a message. Otherwise it spawns the updater detached, and the program ends
 * either way.
 */
#include "update/version_check.h"

#include <signal.h>
#include <spawn.h>
#include <unistd.h>

#include <cstdlib>

#include "core/deploy_settings.h"
#include "core/failure_log.h"
#include "core/file_trust.h"
#include "core/program.h"
#include "core/run_directory.h"
#include "core/settings_file.h"
#include "core/text_encoding.h"
#include "json/json_object.h"
#include "update/http_client.h"

extern char** environ;

bool updater_must_run(std::string_view installed, std::string_view published) {
    // An empty published text differs from any non-empty installed version, so a failed download
    // starts the updater.
    return installed != published;
}

std::string published_version_url(std::string_view update_host) {
    return "http://" + std::string(update_host) + "/app/riraz_version.txt";
}

std::string fetch_published_version(const std::string& url) {
    JsonObject published;
    HttpClient client;
    client.init();
    client.set_url(url);
    client.set_timeouts_ms(kVersionDownloadLimitMs, kVersionDownloadLimitMs);
    client.perform();  // a failed download leaves the body empty, which reads as no version
    std::string bytes = client.body_bytes();
    client.cleanup();
    // Bytes from the first zero byte on are dropped before decoding.
    published.parse(from_gbk(bytes.substr(0, bytes.find('\0'))));
    return published.get_text("version");
}

bool start_updater(const std::string& path) {
    posix_spawnattr_t attributes;
    if (posix_spawnattr_init(&attributes) != 0) {
        return false;
    }
    // A session of its own, so it outlives us; default signal handling and
    // none of our open descriptors (the database connection among them).
    sigset_t no_signals, default_signals;
    sigemptyset(&no_signals);
    sigemptyset(&default_signals);
    sigaddset(&default_signals, SIGPIPE);
    posix_spawnattr_setsigmask(&attributes, &no_signals);
    posix_spawnattr_setsigdefault(&attributes, &default_signals);
    posix_spawnattr_setflags(&attributes,
                             POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Closes every descriptor above stderr in the child; stdin, stdout and stderr stay inherited.
    posix_spawn_file_actions_addclosefrom_np(&actions, STDERR_FILENO + 1);

    pid_t pid = 0;
    char* argv[] = {const_cast<char*>(path.c_str()), nullptr};
    int error = posix_spawn(&pid, path.c_str(), &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return error == 0;
}

namespace {

[[noreturn]] void hand_over_to_updater(const UpdaterRefusal& refuse) {
    const std::string path = updater_path();
    const FileTrust trust = file_trust(path);
    // A missing file passes this check and goes on to a spawn that fails.
    if (trust != FileTrust::trusted && trust != FileTrust::missing) {
        report_failure(FailureArea::file, "the updater " + path +
                                              " was not started: another account could have "
                                              "written it or its folder");
        if (refuse) {
            refuse(untrusted_file_message("更新程序", path, trust));
        }
        end_program();
    }
    start_updater(path);  // a missing updater ends the program all the same
    end_program();
}

}  // namespace

void run_version_check(const UpdaterRefusal& refuse, const VersionFetch& fetch) {
    const std::string version_file = run_file("version.json");
    if (!file_exists(version_file)) {
        // hand_over_to_updater never returns, so the fetch below runs only when version.json
        // exists.
        hand_over_to_updater(refuse);
    }
    std::string published = fetch(published_version_url(deploy_settings().update_host));
    std::string installed = read_setting(version_file, "system", "version");
    if (updater_must_run(installed, published)) {
        hand_over_to_updater(refuse);
    }
}
