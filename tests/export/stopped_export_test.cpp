/*
 * Runs the same stop and progress checks over the .xls, .xlsx and .csv writers through one shared
 * save signature. Each save takes an ExportProgress callback that is given rows done and rows
 * total and returns whether to go on; a false return must end the save with false. The first test
 * stops at each of the first four reports, with and without a file already at the path, and checks
 * that an old file survives byte for byte and no other file is left. The second test records every
 * report and checks the row counts they carry.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "export/csv_writer.h"
#include "export/xls_writer.h"
#include "export/xlsx_writer.h"
#include "support/temp_folder.h"

namespace {

using Save = std::function<bool(const TextTable&, const std::string&, const ExportProgress&)>;

struct Writer {
    // Used both as the file name in the temporary folder and as the label in trace messages.
    const char* name;
    Save save;
};

// One kind per column of rows_table: order number as text, amount as number.
const std::vector<CellKind> kKinds = {CellKind::text, CellKind::number};

// Each lambda adapts a writer to (table, path, progress); only the .xlsx writer also needs the
// column kinds.
const Writer kWriters[] = {
    {"a.xls",
     [](const TextTable& t, const std::string& p, const ExportProgress& progress) {
         return XlsWriter().save_table(t, p, progress);
     }},
    {"a.xlsx",
     [](const TextTable& t, const std::string& p, const ExportProgress& progress) {
         return XlsxWriter().save_table(t, kKinds, p, progress);
     }},
    {"a.csv", [](const TextTable& t, const std::string& p,
                 const ExportProgress& progress) { return save_csv(t, p, progress); }},
};

// The header row is not counted in the reports: rows_table(3000) holds 3001 rows, yet the total
// reported is 3000.
TextTable rows_table(int rows) {
    TextTable table = {{"商户订单号", "金额"}};
    for (int i = 0; i < rows; ++i) {
        table.push_back({"P" + std::to_string(i), "1.50"});
    }
    return table;
}

// Stopped at the report after stop_after reports: whatever the point, the
// file that was there stays byte for byte and nothing else is left beside it.
TEST(StoppedExport, leaves_the_old_file_or_no_file_at_every_point) {
    const TextTable table = rows_table(3000);
    // 1024 and 2048 rows, then all rows (twice for .xlsx: before and after
    // packing).
    for (const Writer& writer : kWriters) {
        // The .xls and .csv writers report three times, so stop_at 4 lies past their last report
        // and those runs take the written-whole branch.
        for (int stop_at : {1, 2, 3, 4}) {
            for (bool old_file : {false, true}) {
                SCOPED_TRACE(std::string(writer.name) + " stopped at report " +
                             std::to_string(stop_at) + (old_file ? " over a file" : ""));
                TempFolder folder;
                const std::string path = folder.file(writer.name);
                if (old_file) {
                    std::ofstream(path, std::ios::binary) << "old bytes";
                }
                int reports = 0;
                // The callback returns true until its stop_at-th call, where it returns false;
                // reports counts every call so it can be compared with stop_at afterwards.
                const bool written =
                    writer.save(table, path, [&](size_t, size_t) { return ++reports < stop_at; });
                if (reports < stop_at) {
                    // Fewer reports than that (.xls and .csv report the end
                    // once): written whole.
                    EXPECT_TRUE(written);
                    continue;
                }
                EXPECT_FALSE(written);
                // A writer that called back again after getting false would push reports past
                // stop_at.
                EXPECT_EQ(reports, stop_at) << "the write went on after it was stopped";
                if (old_file) {
                    EXPECT_EQ(read_whole_file(path), "old bytes");
                    EXPECT_EQ(folder.names(), std::vector<std::string>{writer.name});
                } else {
                    EXPECT_TRUE(folder.names().empty());
                }
            }
        }
    }
}

// Only the first two reports and the last are pinned: the .xlsx writer reports more often, so the
// count is a lower bound, not an exact number.
TEST(StoppedExport, reports_count_rows_and_end_with_all_of_them) {
    const TextTable table = rows_table(3000);
    for (const Writer& writer : kWriters) {
        SCOPED_TRACE(writer.name);
        TempFolder folder;
        std::vector<std::pair<size_t, size_t>> reports;
        ASSERT_TRUE(writer.save(table, folder.file(writer.name), [&](size_t done, size_t total) {
            reports.emplace_back(done, total);
            return true;
        }));
        ASSERT_GE(reports.size(), 3u);
        EXPECT_EQ(reports[0], std::make_pair(size_t{1024}, size_t{3000}));
        EXPECT_EQ(reports[1], std::make_pair(size_t{2048}, size_t{3000}));
        EXPECT_EQ(reports.back(), std::make_pair(size_t{3000}, size_t{3000}));
        // The finished file is the only entry in the folder.
        EXPECT_EQ(folder.names(), std::vector<std::string>{writer.name});
    }
}

}  // namespace
