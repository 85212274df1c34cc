/*
 * Checks XlsWriter's record stream byte by byte and its saving to disk. read_records splits a
 * stream into records of a little-endian type word, a length word and that many data bytes,
 * decoding row, column and format for the 0x0204 and 0x0201 cell records and the GBK text of
 * 0x0204 labels. The byte tests compare whole streams with golden fixtures or check single fields;
 * the limit tests check the highest row and column numbers and the refusal past them. The save
 * tests check that a file is replaced whole or left as it was, and how progress is reported.
 */
#include "export/xls_writer.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <string_view>

#include "core/replacing_file.h"
#include "support/file_size_limit.h"
#include "support/fixtures.h"
#include "support/temp_folder.h"

namespace {

// Each value is cast to char so byte values above 0x7F can be listed as plain numbers.
std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int value : values) {
        out.push_back(static_cast<char>(value));
    }
    return out;
}

// Bytes go through unsigned char first so a high byte does not sign-extend; bytes 2B 01 give
// 0x012B, which is 299. The caller must keep offset + 1 inside data.
uint16_t word_at(std::string_view data, size_t offset) {
    return static_cast<uint16_t>(static_cast<unsigned char>(data[offset]) |
                                 static_cast<unsigned char>(data[offset + 1]) << 8);
}

// One record of the stream, cells decoded.
struct Record {
    // Row, column and format stay 0 for records that are not cells.
    uint16_t type = 0;
    uint16_t row = 0;
    uint16_t column = 0;
    uint16_t format = 0;
    std::string text;  // GBK bytes of a LABEL
};

// On a header or body that runs past the end it records a failure and stops, returning the records
// read so far.
std::vector<Record> read_records(std::string_view stream) {
    std::vector<Record> records;
    size_t at = 0;
    while (at < stream.size()) {
        if (stream.size() - at < 4) {
            ADD_FAILURE() << "record header cut off at " << at;
            break;
        }
        Record record;
        record.type = word_at(stream, at);
        uint16_t length = word_at(stream, at + 2);
        // Written as size - at - 4 because the check above guarantees at + 4 <= size, so this
        // cannot wrap as at + 4 + length could.
        if (stream.size() - at - 4 < length) {
            ADD_FAILURE() << "record data cut off at " << at;
            break;
        }
        std::string_view data = stream.substr(at + 4, length);
        // Both cell record types begin with row, column and format words; only 0x0204 carries text
        // after them.
        if (record.type == 0x0204 || record.type == 0x0201) {
            record.row = word_at(data, 0);
            record.column = word_at(data, 2);
            record.format = word_at(data, 4);
        }
        if (record.type == 0x0204) {
            // The label's own text length at offset 6 plus its 8 bytes of cell header must equal
            // the record length.
            EXPECT_EQ(word_at(data, 6) + 8u, length) << "LABEL length words disagree";
            record.text = std::string(data.substr(8));
        }
        records.push_back(record);
        at += 4 + length;
    }
    return records;
}

// A refused table fails the test and yields an empty string, so later comparisons fail instead of
// reading an empty optional.
std::string table_bytes(const TextTable& table) {
    std::optional<std::string> stream = XlsWriter::table_bytes(table);
    EXPECT_TRUE(stream.has_value());
    return stream.value_or(std::string());
}

const std::string kBof =
    bytes({0x09, 0x08, 0x08, 0x00, 0x00, 0x00, 0x10, 0x00, 0x00, 0x00, 0x00, 0x00});
const std::string kEof = bytes({0x0A, 0x00, 0x00, 0x00});

// A table written as lines of tab-separated UTF-8 cells, one line a row.
TextTable read_tsv(const std::string& text) {
    TextTable table;
    size_t at = 0;
    // A trailing newline ends the last line without starting another, so "a\n" gives one row,
    // while an empty line in the middle gives a row of one empty cell.
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        std::string_view line(text.data() + at,
                              (end == std::string::npos ? text.size() : end) - at);
        std::vector<std::string> row;
        for (size_t from = 0;;) {
            size_t tab = line.find('\t', from);
            // With no tab left, npos as the length takes the rest of the line; "a\tb" gives "a",
            // then "b".
            row.emplace_back(line.substr(from, tab == std::string_view::npos ? tab : tab - from));
            if (tab == std::string_view::npos) {
                break;
            }
            from = tab + 1;
        }
        table.push_back(std::move(row));
        at = end == std::string::npos ? text.size() : end + 1;
    }
    return table;
}

// Each fixture pairs a tab-separated table with the exact expected bytes, so any change to record
// order, lengths or encoding shows as a byte mismatch.
TEST(XlsBytes, each_golden_table_gives_its_exact_record_stream) {
    // tests/fixtures/xls/<case>/table.tsv in, expected.xls out.
    const char* cases[] = {
        "small_list",           // labels in GBK, an empty cell as BLANK with format 23
        "empty_table",          // BOF and EOF alone
        "one_blank_cell",       // a cell of one blank is a LABEL
        "coupon_stats_header",  // the empty column title as BLANK
        "bill_list_two_rows",   // the bill list's header and two rows, row by row
    };
    for (const char* name : cases) {
        SCOPED_TRACE(name);
        const std::string folder = std::string("xls/") + name;
        const TextTable table = read_tsv(read_fixture(folder + "/table.tsv"));
        EXPECT_EQ(table_bytes(table), read_fixture(folder + "/expected.xls"));
    }
}

// Pins the fixtures themselves: the empty table's file is BOF followed by EOF, and small_list
// reads as two rows with the amount cell empty.
TEST(XlsBytes, the_golden_stream_starts_and_ends_with_bof_and_eof) {
    EXPECT_EQ(read_fixture("xls/empty_table/expected.xls"), kBof + kEof);
    EXPECT_EQ(read_tsv(read_fixture("xls/small_list/table.tsv")),
              (TextTable{{"门店编号", "金额"}, {"1001", ""}}));
}

TEST(XlsBytes, header_only_list_has_a_blank_for_the_empty_title) {
    TextTable table = {{"商户ID", "商户名称", "微信金额", "微信个数", "口碑金额", "口碑个数",
                        "美大金额", "美大个数", "", "微团积分", "微信拼团"}};
    std::string stream = table_bytes(table);
    ASSERT_TRUE(stream.starts_with(kBof));
    ASSERT_TRUE(stream.ends_with(kEof));
    std::vector<Record> records = read_records(stream);
    // BOF, eleven cell records and EOF make thirteen.
    ASSERT_EQ(records.size(), 13u);
    for (uint16_t column = 0; column < 11; ++column) {
        const Record& cell = records[1 + column];
        SCOPED_TRACE(column);
        EXPECT_EQ(cell.row, 0);
        EXPECT_EQ(cell.column, column);
        // Only the empty ninth title is a 0x0201 record with format 23; each label carries format
        // 0.
        if (column == 8) {
            EXPECT_EQ(cell.type, 0x0201);
            EXPECT_EQ(cell.format, 23);
        } else {
            EXPECT_EQ(cell.type, 0x0204);
            EXPECT_EQ(cell.format, 0);
        }
    }
    EXPECT_EQ(records[1 + 1].text, "\xC9\xCC\xBB\xA7\xC3\xFB\xB3\xC6");  // 商户名称
}

// One space is not empty: it becomes a label of data length 9, holding row 0, column 0, format 0,
// text length 1 and the space.
TEST(XlsBytes, a_cell_of_one_blank_is_a_label) {
    EXPECT_EQ(table_bytes({{" "}}),
              kBof + bytes({0x04, 0x02, 0x09, 0x00, 0, 0, 0, 0, 0, 0, 0x01, 0x00, ' '}) + kEof);
}

// The label's length counts bytes after conversion to GBK, two per Chinese character here; a
// character with no GBK form becomes one "?".
TEST(XlsBytes, text_lengths_count_gbk_bytes) {
    struct Case {
        const char* text;
        std::string gbk;
    };
    const Case cases[] = {
        {"星河 A", "\xD0\xC7\xBA\xD3 A"},
        {"支付类型", "\xD6\xA7\xB8\xB6\xC0\xE0\xD0\xCD"},
        {"12.5", "12.5"},
        // A character GBK lacks is one "?".
        {"a😀b", "a?b"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // BOF, the single label and EOF.
        std::vector<Record> records = read_records(table_bytes({{c.text}}));
        ASSERT_EQ(records.size(), 3u);
        EXPECT_EQ(records[1].text, c.gbk);
    }
}

// Header and two rows of ten cells are written row by row, so cell i sits at row i / 10 and column
// i % 10 (i = 23 is row 2, column 3); with BOF and EOF that is 32 records.
TEST(XlsBytes, ten_columns_and_two_rows_give_thirty_labels_row_by_row) {
    TextTable table = {{"门店编号", "支付类型", "商户订单号", "金额", "支付时间", "操作人",
                        "手续费", "手续费承担", "门店名称", "操作人ID"}};
    for (int r = 1; r <= 2; ++r) {
        std::vector<std::string> row;
        for (int c = 0; c < 10; ++c) {
            row.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
        }
        table.push_back(row);
    }
    std::vector<Record> records = read_records(table_bytes(table));
    ASSERT_EQ(records.size(), 32u);
    EXPECT_EQ(records.front().type, 0x0809);
    EXPECT_EQ(records.back().type, 0x000A);
    for (size_t i = 0; i < 30; ++i) {
        const Record& cell = records[1 + i];
        SCOPED_TRACE(i);
        EXPECT_EQ(cell.type, 0x0204);
        EXPECT_EQ(cell.row, i / 10);
        EXPECT_EQ(cell.column, i % 10);
        // The header cells are stored as GBK, so only the ASCII data rows compare directly with
        // the table text.
        if (cell.row > 0) {
            EXPECT_EQ(cell.text, table[cell.row][cell.column]);
        }
    }
}

// 300 rows make row numbers above 255, which need the high byte of their word.
TEST(XlsBytes, words_are_little_endian) {
    TextTable table(300, {"x"});
    std::vector<Record> records = read_records(table_bytes(table));
    ASSERT_EQ(records.size(), 302u);
    EXPECT_EQ(records[300].row, 299);
    // The last label is 13 bytes: 4 of type and length, then the row, column, format and
    // text-length words and the one byte x.
    std::string stream = table_bytes(table);
    // The last LABEL before EOF: row 299 is 2B 01.
    EXPECT_EQ(stream.substr(stream.size() - 4 - 13, 13),
              bytes({0x04, 0x02, 0x09, 0x00, 0x2B, 0x01, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 'x'}));
}

TEST(XlsBytes, rows_of_different_lengths_write_the_cells_they_have) {
    // The empty row writes no records yet still takes a row number: c stays on row 2, and the
    // stream holds BOF, a, b, c and EOF.
    std::vector<Record> records = read_records(table_bytes({{"a", "b"}, {}, {"c"}}));
    ASSERT_EQ(records.size(), 5u);
    EXPECT_EQ(records[3].row, 2);
    EXPECT_EQ(records[3].column, 0);
    EXPECT_EQ(records[3].text, "c");
}

// kMaxRows rows of one empty cell each give one record per row, the last on row 65535; one row of
// kMaxColumns cells ends at column 255.
TEST(XlsLimits, the_largest_numbered_table_is_written) {
    TextTable rows(XlsWriter::kMaxRows, {""});
    std::vector<Record> records = read_records(table_bytes(rows));
    ASSERT_EQ(records.size(), XlsWriter::kMaxRows + 2);
    EXPECT_EQ(records[XlsWriter::kMaxRows].row, 65535);

    TextTable columns = {std::vector<std::string>(XlsWriter::kMaxColumns, "v")};
    records = read_records(table_bytes(columns));
    ASSERT_EQ(records.size(), XlsWriter::kMaxColumns + 2);
    EXPECT_EQ(records[XlsWriter::kMaxColumns].column, 255);
}

// One row or one column past the limit makes table_bytes return no value, and save_table then
// leaves no file at all.
TEST(XlsLimits, a_table_past_the_numbering_is_refused_and_nothing_written) {
    TempFolder folder;
    const TextTable too_large[] = {
        TextTable(XlsWriter::kMaxRows + 1, {"1"}),
        {{"h"}, std::vector<std::string>(XlsWriter::kMaxColumns + 1, "v")},
    };
    for (const TextTable& table : too_large) {
        EXPECT_FALSE(XlsWriter::table_bytes(table).has_value());
        EXPECT_FALSE(XlsWriter().save_table(table, folder.file("big.xls")));
        EXPECT_TRUE(folder.names().empty());
    }
}

// A label's data is 8 bytes of cell header plus the text under a 16-bit length, so the text is cut
// at 65535 - 8 = 65527 bytes, one fewer when that would split a two-byte character: 40000 copies
// of 额 are 80000 bytes and keep 65526, while a leading "a" shifts the pairs so 65527 fit.
TEST(XlsLimits, a_cell_too_long_for_its_length_word_is_cut_at_a_character) {
    struct Case {
        std::string text;
        size_t kept;
    };
    std::string chinese;
    for (int i = 0; i < 40000; ++i) {
        chinese += "额";
    }
    const Case cases[] = {
        {std::string(70000, 'a'), 65527},
        {std::string(65527, 'a'), 65527},
        // Two-byte characters: the odd last byte would split one.
        {chinese, 65526},
        {"a" + chinese, 65527},
    };
    for (const Case& c : cases) {
        std::vector<Record> records = read_records(table_bytes({{c.text, "next"}}));
        ASSERT_EQ(records.size(), 4u);
        EXPECT_EQ(records[1].text.size(), c.kept);
        // The following cell comes out whole, so the cut keeps the records aligned.
        EXPECT_EQ(records[2].text, "next");
    }
    std::string cut = read_records(table_bytes({{chinese}}))[1].text;
    // The cell holds only 额, so ending on its two bytes shows the cut fell between characters.
    EXPECT_TRUE(cut.ends_with("\xB6\xEE"));
}

// The older file is 100000 bytes, longer than the new stream, so matching the stream exactly shows
// no old bytes remain past the new end.
TEST(XlsSave, the_file_holds_the_table_bytes_and_replaces_an_older_one) {
    TempFolder folder;
    std::string path = folder.file("bills.xls");
    ASSERT_TRUE(replace_file_contents(path, std::string(100000, 'z')));
    TextTable table = {{"门店编号", "金额"}, {"1001", "12.5"}, {"1002", ""}};
    ASSERT_TRUE(XlsWriter().save_table(table, path));
    EXPECT_EQ(read_whole_file(path), table_bytes(table));
    EXPECT_EQ(folder.names(), std::vector<std::string>{"bills.xls"});
}

// A missing parent folder, an existing directory and an empty path: each must give false, add no
// entry and leave folder.xls empty.
TEST(XlsSave, an_unwritable_path_gives_false_and_no_file) {
    TempFolder folder;
    std::filesystem::create_directory(folder.file("folder.xls"));
    const std::string paths[] = {folder.file("missing/bills.xls"), folder.file("folder.xls"), ""};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        EXPECT_FALSE(XlsWriter().save_table({{"a"}}, path));
        EXPECT_EQ(folder.names(), std::vector<std::string>{"folder.xls"});
    }
    EXPECT_TRUE(std::filesystem::is_empty(folder.file("folder.xls")));
}

// Each row is 16 bytes for the "1001" label and 20 for the GBK name, so 30000 rows need about
// 1080000 bytes, far over the 100000 limit in force during the save; the old file must survive
// intact with no partial file beside it.
TEST(XlsSave, a_failed_write_keeps_the_old_file_and_leaves_no_part_of_the_new) {
    TempFolder folder;
    std::string path = folder.file("bills.xls");
    ASSERT_TRUE(XlsWriter().save_table({{"old"}}, path));
    std::string old_bytes = read_whole_file(path);
    TextTable table(30000, {"1001", "门店名称"});
    bool written;
    {
        FileSizeLimit limit(100000);
        written = XlsWriter().save_table(table, path);
    }
    EXPECT_FALSE(written);
    EXPECT_EQ(read_whole_file(path), old_bytes);
    EXPECT_EQ(folder.names(), std::vector<std::string>{"bills.xls"});
}

// Reports come every 1024 data rows and once at the end; the header is not counted, so 2501 rows
// report a total of 2500.
TEST(XlsSave, progress_is_told_in_rows_now_and_then_and_at_the_end) {
    TempFolder folder;
    // The header row and 2500 rows.
    TextTable table(2501, std::vector<std::string>(10, "v"));
    std::vector<std::pair<size_t, size_t>> calls;
    ASSERT_TRUE(XlsWriter().save_table(table, folder.file("p.xls"), [&](size_t done, size_t total) {
        calls.emplace_back(done, total);
        return true;
    }));
    std::vector<std::pair<size_t, size_t>> expected = {{1024, 2500}, {2048, 2500}, {2500, 2500}};
    EXPECT_EQ(calls, expected);
}

}  // namespace
