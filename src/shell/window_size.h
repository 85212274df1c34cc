#pragma once

#include <optional>
#include <string>

// The main window's size as the user left it, kept for the next start in
// window.ini in the run directory (the user's own folder for an installed
// program), section "MainWindow". The files of the forms stay as they are.

struct KeptWindowSize {
    int width = 0;
    int height = 0;
    bool maximised = false;
};

std::string window_size_file();

// The kept size; nothing when the file, a key or a number is missing or a
// size is not positive.
std::optional<KeptWindowSize> read_window_size(const std::string& path);

// False when the file cannot be written.
bool write_window_size(const std::string& path, const KeptWindowSize& size);
