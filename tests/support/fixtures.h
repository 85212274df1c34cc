#pragma once

#include <string>

// Golden files: small inputs and expected outputs under tests/fixtures, one
// folder a case, listed in a table in the test that reads them.

// The bytes of tests/fixtures/<path>; the test fails when the file is missing.
std::string read_fixture(const std::string& path);
