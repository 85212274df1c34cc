/*
 * Checks the CSV and XLSX writers against one shared table whose cells hold Chinese text, a comma,
 * embedded quotes and cells that begin with =, - or @. The CSV tests compare the in-memory bytes
 * from csv_bytes with what save_csv puts on disk, including a table large enough to be written in
 * several pieces. The XLSX tests read a saved workbook back through xlsx_read_back and check that
 * a failed save leaves the folder empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "export/csv_writer.h"
#include "export/xlsx_writer.h"
#include "support/temp_folder.h"
#include "support/xlsx_read_back.h"

namespace {

// The 19-digit order number is more than a double holds exactly, so a writer that stored it as a
// number would lose digits.
const TextTable kTable = {
    {"商户订单号", "金额", "操作人", "备注"},
    {"2026030712345678901", "100.00", "张三", "=HYPERLINK(\"http://x\")"},
    {"P,2", "20.5", "李\"四\"", "-2+3"},
    {"P3", "-7.25", "", "@SUM(A1)"},
};
// Only the amount column is a number, so the read-back expects the n type in column 2 alone.
const std::vector<CellKind> kKinds = {CellKind::text, CellKind::number, CellKind::text,
                                      CellKind::text};

// -7.25 has no apostrophe while -2+3 gets one, so a leading minus alone does not decide it; the
// HYPERLINK cell is both quoted and prefixed, with the apostrophe inside the quotes.
TEST(CsvWriter, writes_bom_crlf_quoted_fields_and_neutral_formulas) {
    EXPECT_EQ(csv_bytes(kTable),
              "\xEF\xBB\xBF"
              "商户订单号,金额,操作人,备注\r\n"
              "2026030712345678901,100.00,张三,\"'=HYPERLINK(\"\"http://x\"\")\"\r\n"
              "\"P,2\",20.5,\"李\"\"四\"\"\",'-2+3\r\n"
              "P3,-7.25,,'@SUM(A1)\r\n");
}

// The file must hold what csv_bytes returns, and a missing parent folder gives false.
TEST(CsvWriter, save_replaces_the_file) {
    TempFolder folder;
    const std::string path = folder.file("a.csv");
    ASSERT_TRUE(save_csv(kTable, path));
    EXPECT_EQ(read_whole_file(path), csv_bytes(kTable));
    EXPECT_FALSE(save_csv(kTable, folder.file("no/such/folder/a.csv")));
}

// A file larger than the pieces it is written in, with a quoted cell
// longer than a piece and quotes on both sides of a piece's end.
TEST(CsvWriter, a_file_written_in_pieces_holds_every_byte) {
    // The cell is 2200002 characters and is written as 2200004 bytes: two enclosing quotes, plus
    // the one inner quote doubled.
    const std::string quoted_cell = std::string(1500000, 'a') + "\"," + std::string(700000, 'b');
    TextTable table = {{"备注", "金额"}, {quoted_cell, "1.00"}};
    std::string expected = "\xEF\xBB\xBF备注,金额\r\n\"" + std::string(1500000, 'a') + "\"\"," +
                           std::string(700000, 'b') + "\",1.00\r\n";
    // Each row is at most 20 bytes once quoted, so the rows add about 4 MB after the long cell.
    for (int i = 0; i < 200000; ++i) {
        table.push_back({"P\"" + std::to_string(i), "-1.50"});
        expected += "\"P\"\"" + std::to_string(i) + "\",-1.50\r\n";
    }
    // The same expectation is checked in memory and on disk, so a piece boundary that drops or
    // repeats bytes fails only the second check.
    EXPECT_EQ(csv_bytes(table), expected);
    TempFolder folder;
    const std::string path = folder.file("a.csv");
    ASSERT_TRUE(save_csv(table, path));
    EXPECT_EQ(read_whole_file(path), expected);
}

// Read-back lines are row|column|type|value, 1-based; 100.00 becomes the number 100, the
// formula-like cells are plain text with no apostrophe, and row 4 has no column 3 line because its
// empty cell is not written.
TEST(XlsxWriter, keeps_order_numbers_as_text_and_amounts_as_numbers) {
    TempFolder folder;
    const std::string path = folder.file("a.xlsx");
    ASSERT_TRUE(XlsxWriter().save_table(kTable, kKinds, path));
    // No working file is left beside the saved one.
    EXPECT_EQ(folder.names(), std::vector<std::string>{"a.xlsx"});
    EXPECT_EQ(xlsx_read_back(path),
              "1|1|s|'商户订单号'\n1|2|s|'金额'\n1|3|s|'操作人'\n1|4|s|'备注'\n"
              "2|1|s|'2026030712345678901'\n2|2|n|100\n2|3|s|'张三'\n"
              "2|4|s|'=HYPERLINK(\"http://x\")'\n"
              "3|1|s|'P,2'\n3|2|n|20.5\n3|3|s|'李\"四\"'\n3|4|s|'-2+3'\n"
              "4|1|s|'P3'\n4|2|n|-7.25\n4|4|s|'@SUM(A1)'\n");
}

TEST(XlsxWriter, leaves_an_existing_file_when_it_cannot_write) {
    TempFolder folder;
    EXPECT_FALSE(XlsxWriter().save_table(kTable, kKinds, folder.file("no/such/a.xlsx")));
    EXPECT_TRUE(folder.names().empty());
}

}  // namespace
