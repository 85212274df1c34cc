/*
 * Tests ini_value, which reads one key from INI bytes, and ini_with_value, which returns the bytes
 * with one key set, or nothing when the names or value would break the file. Reading trims blanks
 * and compares names regardless of case. It uses only the first section and the first key of a
 * name and strips one pair of matching quotes. Bytes are read as GBK unless a UTF-8 byte order
 * mark leads, and values come back as UTF-8. Writing is checked against before/after fixture files
 * and by reading each written value back.
 */
#include "core/ini_text.h"

#include <gtest/gtest.h>

#include "support/fixtures.h"

namespace {

using namespace std::string_literals;

// One reading case: a label for failure output, the file's bytes, the names asked for and the
// expected UTF-8 value. An empty value means either a missing key or an empty one.
struct ReadCase {
    std::string what;
    std::string bytes;
    std::string section;
    std::string key;
    std::string value;
};

TEST(IniValue, reads_private_profile_lines) {
    // A key line without '=' still claims the name, so the later k=2 is never reached and the
    // value is empty. A ']' that is the trail byte of a two-byte GBK character is part of that
    // character, so it does not close the section.
    const ReadCase cases[] = {
        {"plain", "[Conf]\r\nUID=1\r\n", "Conf", "UID", "1"},
        {"names in other case", "[CONF]\nuid=1\n", "conf", "Uid", "1"},
        {"blanks around names and value", "  [ Conf ]  \n  UID \t=  1 \t\r\n", "Conf", "UID", "1"},
        {"blanks around the names asked for", "[Conf]\nUID=1\n", " Conf ", " UID", "1"},
        {"empty value", "[Conf]\r\nUID=\r\n", "Conf", "UID", ""},
        {"missing section", "[Other]\nUID=1\n", "Conf", "UID", ""},
        {"missing key", "[Conf]\nuser=1\n", "Conf", "UID", ""},
        {"empty file", "", "Conf", "UID", ""},
        {"key before every section", "UID=1\n[Conf]\n", "Conf", "UID", ""},
        {"key of a later section", "[Conf]\n[Other]\nUID=1\n", "Conf", "UID", ""},
        {"only the first section of a name", "[Conf]\nA=1\n[conf]\nB=2\n", "Conf", "B", ""},
        {"the first key of a name", "[s]\nk=1\nK=2\n", "s", "k", "1"},
        {"equals sign in the value", "[s]\nk=a=b\n", "s", "k", "a=b"},
        {"comment line", "[s]\n;k=1\n k=2\n", "s", "k", "2"},
        {"key line without equals sign", "[s]\nk\nk=2\n", "s", "k", ""},
        {"unclosed section", "[s\nk=1\n", "s", "k", ""},
        {"text after the section's bracket", "[s] ; settings\nk=1\n", "s", "k", "1"},
        {"lone carriage returns", "[s]\rk=1\r", "s", "k", "1"},
        {"no final line break", "[s]\nk=1", "s", "k", "1"},
        {"double quotes", "[s]\nk=\" a \"\n", "s", "k", " a "},
        {"single quotes", "[s]\nk='a'\n", "s", "k", "a"},
        {"quotes that do not match", "[s]\nk=\"a'\n", "s", "k", "\"a'"},
        {"one quote", "[s]\nk=\"\n", "s", "k", "\""},
        {"empty quotes", "[s]\nk=\"\"\n", "s", "k", ""},
        {"zero byte ends the value", "[s]\nk=ab\0cd\n"s, "s", "k", "ab"},
        {"GBK value", "[s]\nk=\xD0\xC7\xBA\xD3\n", "s", "k", "星河"},
        {"invalid GBK", "[s]\nk=a\xFF\x81\n", "s", "k", "a\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"GBK names", "[\xD0\xC7]\n\xBA\xD3=1\n", "星", "河", "1"},
        {"bracket as second byte of a name", "[\x81\x5D]\nk=1\n", "乚", "k", "1"},
        {"UTF-8 byte order mark", "\xEF\xBB\xBF[system]\r\nversion=2.0.4\r\n", "system", "version",
         "2.0.4"},
        {"UTF-8 file", "\xEF\xBB\xBF[s]\nk=星河\n", "s", "k", "星河"},
    };
    for (const ReadCase& c : cases) {
        EXPECT_EQ(ini_value(c.bytes, c.section, c.key), c.value) << c.what;
    }
}

TEST(IniValue, value_is_limited_to_10239_gbk_bytes_without_splitting_a_character) {
    auto value_of = [](const std::string& stored) {
        return ini_value("[s]\nk=" + stored, "s", "k");
    };
    // 10239 single-byte characters fit exactly, and 20000 are cut to the first 10239.
    EXPECT_EQ(value_of(std::string(10239, 'a')).size(), 10239u);
    EXPECT_EQ(value_of(std::string(20000, 'a')), std::string(10239, 'a'));

    std::string hanzi;  // 12000 GBK bytes
    for (int i = 0; i < 6000; ++i) {
        hanzi += "\xD0\xC7";
    }
    // 10239 is odd, so only 5119 two-byte characters (10238 bytes) fit. The next one would need
    // bytes 10239 and 10240, so it is dropped whole rather than split.
    std::string expected;
    for (int i = 0; i < 5119; ++i) {
        expected += "星";
    }
    EXPECT_EQ(value_of(hanzi), expected);
    EXPECT_EQ(value_of("a" + hanzi), "a" + expected);  // 1 + 5119 * 2 bytes

    // Each invalid byte counts as one byte of the limit but becomes a three-byte replacement
    // character, so 10239 replacements come back.
    std::string invalid(20000, '\xFF');
    std::string replacements;
    for (int i = 0; i < 10239; ++i) {
        replacements += "\xEF\xBF\xBD";
    }
    EXPECT_EQ(value_of(invalid), replacements);
}

TEST(IniValue, odd_files_read_without_harm) {
    std::string binary;
    // 131 is odd, so i * 131 modulo 256 runs through all 256 byte values, zero included, in each
    // block of 256.
    for (int i = 0; i < 4096; ++i) {
        binary += static_cast<char>((i * 131) & 0xFF);
    }
    // Huge lines, runs of brackets and equals signs, binary bytes, lead bytes without a trail byte
    // and an unfinished double-byte run must all read as a missing key.
    const std::string files[] = {
        std::string(100000, 'x'),
        "[" + std::string(50000, '[') + "\n" + std::string(50000, '='),
        binary,
        "\x81\n\x81[s]\n\x81k=1",
        std::string(1000, '\n'),
        "[s]\n" + std::string(30000, '\xB0'),
    };
    for (const std::string& file : files) {
        EXPECT_EQ(ini_value(file, "s", "k"), "");
    }
}

struct WriteCase {
    // tests/fixtures/ini/<folder>/before.ini, written, gives after.ini.
    const char* folder;
    std::string section;
    std::string key;
    std::string value;
};

TEST(IniWithValue, changes_only_the_key_line) {
    // The folder names describe each situation. A character with no GBK form is still accepted
    // here, because every case must give a result.
    const WriteCase cases[] = {
        {"new_file", "Conf", "UID", ""},
        {"value_replaced_in_place", "Conf", "UID", "1"},
        {"names_in_other_case", "conf", "UID", "1"},
        {"new_key_at_the_end_of_its_section", "Conf", "user", "X"},
        {"new_key_in_the_last_section_without_a_final_break", "a", "y", "2"},
        {"new_section_after_a_last_line_without_a_break", "b", "y", "2"},
        {"new_section_in_a_file_of_lone_carriage_returns", "b", "y", "2"},
        {"key_line_without_equals_sign", "s", "k", "v"},
        {"only_the_first_section_of_a_name", "s", "k", "3"},
        {"gbk_text", "星", "河", "星河"},
        {"foreign_bytes_kept", "s", "k", "2"},
        {"utf8_file_stays_utf8", "s", "k", "星"},
        {"character_gbk_lacks", "s", "k", "a😀"},
    };
    for (const WriteCase& c : cases) {
        const std::string folder = std::string("ini/") + c.folder;
        std::optional<std::string> after =
            ini_with_value(read_fixture(folder + "/before.ini"), c.section, c.key, c.value);
        // ASSERT stops at the first refusal, because the comparison below would dereference an
        // empty optional.
        ASSERT_TRUE(after) << c.folder;
        EXPECT_EQ(*after, read_fixture(folder + "/after.ini")) << c.folder;
    }
}

TEST(IniWithValue, refuses_names_and_values_that_would_break_the_file) {
    struct Case {
        std::string section;
        std::string key;
        std::string value;
    };
    // Refused cases: an empty or blank section, an empty key, ']' in a section, '=' in a key or
    // '[' or ';' starting it, a line break or zero byte in any part, a character GBK cannot hold,
    // and an invalid byte in a name.
    const Case cases[] = {
        {"", "k", "v"},     {" ", "k", "v"},     {"s", "", "v"},     {"a]b", "k", "v"},
        {"s", "a=b", "v"},  {"s", "[k", "v"},    {"s", ";k", "v"},   {"s", "k", "a\nb"},
        {"s", "k", "a\rb"}, {"s", "k", "a\0b"s}, {"a\nb", "k", "v"}, {"s", "a\rb", "v"},
        {"s😀", "k", "v"},   {"s", "k\xFF", "v"},
    };
    for (const Case& c : cases) {
        EXPECT_FALSE(ini_with_value("[s]\nk=1\n", c.section, c.key, c.value))
            << c.section << "/" << c.key << "/" << c.value;
    }
}

TEST(IniWithValue, a_written_value_reads_back_in_any_file) {
    const std::string files[] = {
        "",
        "[s]\nk=1\n",
        "k=0\n[s]",
        "[other]\nk=1\n; comment\n[s ]\n\n",
        "[s\nk=1\n",
        "[S]\r\nK\r\n[s]\r\nk=2\r\n",
        "\x81[s]\n\xFF\n",
        "\xEF\xBB\xBF[a]\rb=c",
    };
    // The values are an empty one, a single digit, a 13-character token, text with a blank and a
    // decimal. They are read back through upper-case names to test the case-insensitive lookup.
    const std::string values[] = {"", "1", "8F8E" + std::string(9, 'A'), "星河 财务", "0.38"};
    for (const std::string& file : files) {
        for (const std::string& value : values) {
            std::optional<std::string> after = ini_with_value(file, "s", "k", value);
            ASSERT_TRUE(after);
            EXPECT_EQ(ini_value(*after, "S", "K"), value) << file;
            // Writing the same value a second time must give identical bytes, so the key line is
            // neither duplicated nor moved.
            EXPECT_EQ(ini_with_value(*after, "s", "k", value), after) << "written twice: " << file;
        }
    }
}

}  // namespace
