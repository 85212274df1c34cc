/*
 * Reads a whole fixture file in binary mode; a missing file adds a nonfatal failure and yields an
 * empty string.
 */
#include "support/fixtures.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

std::string read_fixture(const std::string& path) {
    const std::string full = std::string(XINGHE_FIXTURES_DIR) + "/" + path;
    std::ifstream in(full, std::ios::binary);
    if (!in) {
        ADD_FAILURE() << "missing fixture " << full;
        return {};
    }
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}
