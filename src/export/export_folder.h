#pragma once

#include <string>

// The folder an export's save dialog opens in: the one the last export was
// saved to, kept in export.ini in the run directory (the user's own folder
// for an installed program), as long as it still exists; empty otherwise,
// and the dialog then opens in the program's folder.
std::string remembered_export_folder();

// Keeps folder for the next export. False, and the folder kept before left
// as it was, when it is no existing folder or cannot be kept (the settings
// file cannot be written, or its GBK text cannot hold the folder's name).
bool remember_export_folder(const std::string& folder);
