#pragma once

#include <string>

struct Session;

// Conf.ini: whether the sign-in credentials are remembered (key "UID" of
// section "Conf": empty text = yes, "1" = no) and, if so, the last user name
// and password in scrambled form.

struct RememberedCredentials {
    bool remember = true;
    std::string user;
    std::string password;
};

// The path of Conf.ini in the run directory.
std::string conf_ini_path();

// Start-up: creates Conf.ini with an empty "UID" when it is missing, reads
// "UID" into session.uid_flag and, when remembering, the unscrambled user
// name and password.
RememberedCredentials load_remembered_credentials(Session& session);

struct RememberToggle {
    // Whether credentials are remembered after the toggle.
    bool remembering = true;
    // False when Conf.ini could not be written: the setting stays as it was
    // (remembering says so) and the user must be told.
    bool saved = true;
};

// The remember toggle: flips "UID".
RememberToggle toggle_remember(Session& session);

// After a successful sign-in while remembering. Conf.ini is made private to
// its owner first: it is about to hold the password. False when it could not
// be written.
bool remember_credentials(const std::string& user, const std::string& password);

// The message for a settings file that could not be written.
std::string settings_not_saved_message(const std::string& path);
