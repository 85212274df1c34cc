#pragma once

#include <string>
#include <string_view>

// Failures worth a line in the support log: connects refused or lost,
// statements the server refused, HTTP transfers that failed, files that could
// not be written. The logic layers report them here without knowing where
// they go; the program installs the sink that writes the log file. A report
// never carries a password, a statement's values or any other credential:
// callers pass error numbers, names and the texts below.

enum class FailureArea { database, http, file };

using FailureSink = void (*)(FailureArea area, const std::string& message);

// nullptr (the default) drops every report. The sink may be called from
// any thread.
void set_failure_sink(FailureSink sink);
void report_failure(FailureArea area, std::string_view message);

// The text with every part between single, double or back quotes replaced by
// "'…'": server messages quote values, user names and host names.
std::string without_quoted_parts(std::string_view text);

// The first word of a statement and the table it works on, e.g.
// "SELECT on bill" or "UPDATE on members"; never anything from between
// quotes. Only the first word when no table follows FROM, INTO or UPDATE.
std::string statement_summary(std::string_view statement);

// "http://host/path" of a URL: no user, password, query or fragment.
std::string url_without_secrets(std::string_view url);
