#pragma once

#include <string>
#include <string_view>

// The run directory holds Conf.ini, sxf.ini, version.json and the updater.
// It is, in this order:
//   1. XINGHE_RUN_DIR when it is set (tests, the demo, a shop's own choice);
//   2. the folder that holds the program when version.json lies there (a
//      portable copy, as shops have always run it);
//   3. else, for an installed program, a folder of the user's own:
//      $XDG_DATA_HOME/xinghe (~/.local/share/xinghe), made readable by its
//      owner only, holding the installed copy of version.json.
// Nothing is ever written next to an installed program.
std::string run_directory();

// run_directory() + "/" + name
std::string run_file(std::string_view name);

bool file_exists(const std::string& path);

// The places the choice above looks at, so it can be followed with other ones.
struct RunDirectoryPlaces {
    std::string run_dir_variable;  // XINGHE_RUN_DIR; empty when unset
    std::string program_folder;
    std::string installed_version_file;  // the package's version.json
    std::string data_home;               // $XDG_DATA_HOME, else $HOME/.local/share
};
RunDirectoryPlaces current_run_directory_places();

// The run directory for those places; nothing is made.
std::string find_run_directory(const RunDirectoryPlaces& places);

// The same, made ready at start-up when it is the user's own folder:
// created (mode 0700) when missing, and its version.json made the installed
// copy's bytes whenever they differ, so an upgraded package is not taken for
// an old one. The program calls it once, before anything reads a run file.
std::string prepare_run_directory(const RunDirectoryPlaces& places);

// The updater the version check hands over to: updata in the run directory
// of a portable copy or of XINGHE_RUN_DIR when it is there, else the one the
// package installs (always for an installed program). Whether it may be
// started is file_trust's to say.
std::string updater_path();

// The folder name of the program's files under $XDG_DATA_HOME,
// $XDG_STATE_HOME and /etc.
inline constexpr char kProgramFolderName[] = "xinghe";
