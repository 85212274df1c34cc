#pragma once

#include <cstdio>
#include <string>

// Reads a workbook back with openpyxl, independently of the writer that made
// it: one line a cell, "row|column|type|value" (type "s" for text, "n" for a
// number; the value as Python's repr).
inline std::string xlsx_read_back(const std::string& path) {
    const std::string script =
        "import sys, openpyxl\n"
        "ws = openpyxl.load_workbook(sys.argv[1]).active\n"
        "for row in ws.iter_rows():\n"
        "    for c in row:\n"
        "        if c.value is not None:\n"
        "            print(c.row, c.column, c.data_type, repr(c.value), sep=chr(124))\n";
    // Debian's interpreter, which holds python3-openpyxl.
    const std::string command = "/usr/bin/python3 -c '" + script + "' '" + path + "'";
    std::string out;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return out;
    }
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) {
        out.append(buffer, n);
    }
    pclose(pipe);
    return out;
}
