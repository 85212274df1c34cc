#pragma once

#include <string_view>

#include "db/statement.h"

// The shop account with the typed user name (the server may match it in
// another letter case; the sign-in compares exactly).
Statement sign_in_statement(std::string_view user);
