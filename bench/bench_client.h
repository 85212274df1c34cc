#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench_timing.h"
#include "core/deploy_settings.h"
#include "core/text_encoding.h"
#include "db/statement.h"

// The mariadb command-line client on one of the service's databases: the
// reference the benches hold the client's own reads against. It gets its
// statements as the GBK bytes the connection speaks, from files: given as
// UTF-8 text on a GBK connection their Chinese literals would match no row.

inline std::string bench_shell_quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Writes the statements, each ended by ";", as GBK.
inline void write_statement_file(const std::string& file,
                                 const std::vector<Statement>& statements) {
    std::ofstream out(file, std::ios::binary);
    for (const Statement& statement : statements) {
        out << to_gbk(statement.text()) << ";\n";
    }
}

class BenchClient {
public:
    BenchClient(const DeploySettings& settings, const std::string& user,
                const std::string& password, const std::string& database)
        : command_("mariadb --no-defaults --default-character-set=gbk --batch -h " +
                   bench_shell_quote(settings.db_host) + " -P " + std::to_string(settings.db_port) +
                   " -u " + user + " -p" + bench_shell_quote(password) + " " + database) {}

    // Seconds the client takes to connect, run the file's statements one
    // after another and print their rows (to nowhere); -1 when it fails.
    double run(const std::string& file) const {
        const auto start = BenchClock::now();
        if (std::system((command_ + " < " + file + " > /dev/null").c_str()) != 0) {
            return -1.0;
        }
        return seconds_since(start);
    }

    // The number that the client's output, passed through filter (a shell
    // pipe such as " | wc -l"), gives; -1 when none.
    long number(const std::string& file, const std::string& filter) const {
        FILE* pipe = popen((command_ + " < " + file + filter).c_str(), "r");
        if (!pipe) {
            return -1;
        }
        long value = -1;
        if (std::fscanf(pipe, "%ld", &value) != 1) {
            value = -1;
        }
        pclose(pipe);
        return value;
    }

    // The client's whole output.
    std::string output(const std::string& file) const {
        FILE* pipe = popen((command_ + " < " + file).c_str(), "r");
        if (!pipe) {
            return {};
        }
        std::string text;
        char buffer[4096];
        size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) {
            text.append(buffer, n);
        }
        pclose(pipe);
        return text;
    }

private:
    std::string command_;
};
