/*
 * Tests the time text helpers. parse_time reads box texts in several spellings into a DateTime,
 * falling back to kEarliestDateTime. unix_seconds_text and box_text_seconds turn times into
 * ten-character seconds texts counted at UTC+8. format_time_text and format_by_picture write times
 * back as text. display_time_text and DisplayTimeWriter render stored values, and
 * today_start_seconds gives the service's midnight. ZoneTest switches TZ for one test at a time,
 * to show that millisecond texts follow the machine zone and the seconds texts do not.
 */
#include "timeentry/time_text.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>

// ctest runs this program under several zones (TZ); every seconds text below
// must come out the same under each.

namespace {

TEST(UnixSecondsText, counts_from_local_1970_01_01_08_00_in_ten_characters) {
    struct Case {
        DateTime t;
        std::string seconds;
    };
    // Zero is 08:00:00 on the first day of 1970. Negative counts are zero-padded in front of the
    // sign (-5 becomes "00000000-5"), and longer counts keep their first ten characters. The last
    // valid case is 253402271999 seconds, so it reads "2534022719". kEarliestDateTime, the
    // year-100 midnight, is −59011488000 seconds, which gives "-590114880"; dates that are not
    // valid give the same text.
    const Case cases[] = {
        {{2025, 12, 9, 0, 0, 0}, "1765209600"},
        {{2025, 12, 9, 23, 59, 59}, "1765295999"},
        {{2001, 9, 9, 9, 46, 39}, "0999999999"},  // nine digits padded
        {{1990, 1, 1, 8, 0, 0}, "0631152000"},
        {{1970, 1, 1, 8, 0, 0}, "0000000000"},
        {{1970, 1, 1, 7, 59, 55}, "00000000-5"},
        {{2024, 2, 29, 12, 0, 0}, "1709179200"},
        {{2286, 11, 20, 17, 46, 40}, "9999971200"},
        {{9999, 12, 31, 23, 59, 59}, "2534022719"},  // cut to the first ten
        {kEarliestDateTime, "-590114880"},
        {{2025, 2, 29, 0, 0, 0}, "-590114880"},  // not a date: the earliest value
        {{2025, 12, 9, 24, 0, 0}, "-590114880"},
        {{}, "-590114880"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(unix_seconds_text(c.t), c.seconds) << format_time_text(c.t, true, 1);
    }
}

TEST(ParseTime, reads_box_texts_and_the_other_spellings_the_client_feeds_it) {
    struct Case {
        std::string text;
        DateTime t;
    };
    // Accepted spellings use "-", "/" or "." as separators, drop leading zeros, allow a date alone
    // (read as midnight) or hours and minutes without seconds, and ignore extra blanks around and
    // between the parts. The year-100 midnight parses to the same value as a failure.
    const Case cases[] = {
        {"2025-12-09 18:20:12", {2025, 12, 9, 18, 20, 12}},
        {"2025-12-9 0:0:0", {2025, 12, 9, 0, 0, 0}},
        {"2025/12/9 00:00:00", {2025, 12, 9, 0, 0, 0}},
        {"1970-01-01 08:00:00", {1970, 1, 1, 8, 0, 0}},
        {"1970.01.01 08:00:00", {1970, 1, 1, 8, 0, 0}},
        {"2025-12-09", {2025, 12, 9, 0, 0, 0}},
        {"2025-12-09 7:05", {2025, 12, 9, 7, 5, 0}},
        {"  2025-12-09   18:20:12 ", {2025, 12, 9, 18, 20, 12}},
        {"2024-02-29 23:59:59", {2024, 2, 29, 23, 59, 59}},
        {"0100-01-01 00:00:00", kEarliestDateTime},
        {"9999-12-31 23:59:59", {9999, 12, 31, 23, 59, 59}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(parse_time(c.text), c.t) << c.text;
    }
}

TEST(ParseTime, anything_else_gives_the_earliest_value) {
    // Rejected are out-of-range parts, 29 February in a year that is not a leap year, an hour with
    // no minutes, a fourth part, a T or mixed separators, a part with too many digits, years
    // outside 100–9999, trailing or leading extra characters, and full-width digits. The last text
    // is built with an explicit length of 20, which keeps its embedded null inside the string.
    const std::string texts[] = {
        "",
        "   ",
        "abc",
        "2025-13-01 00:00:00",
        "2025-00-01",
        "2025-12-32",
        "2025-02-29",
        "2025-12-09 24:00:00",
        "2025-12-09 23:60:00",
        "2025-12-09 23:59:60",
        "2025-12-09 23",
        "2025-12-09 23:",
        "2025-12-09 1:2:3:4",
        "2025-12-09T18:20:12",
        "2025-12/09",
        "2025-123-09",
        "25-12-09",
        "12025-12-09",
        "0099-12-31 23:59:59",
        "2025-12-09 18:20:12x",
        "-2025-12-09",
        "２０２５-12-09",
        std::string("2025-12-09\0 00:00:00", 20),
    };
    for (const std::string& text : texts) {
        EXPECT_EQ(parse_time(text), kEarliestDateTime) << text;
    }
}

TEST(BoxTextSeconds, spellings_of_one_time_give_one_seconds_text) {
    for (const char* text : {"2025-12-09 00:00:00", "2025-12-9 0:0:0", "2025/12/9 00:00:00",
                             "2025.12.09", "2025-12-09"}) {
        // Each spelling parses to the same time, so each gives the same seconds text; a failed
        // parse gives the earliest value's text.
        EXPECT_EQ(box_text_seconds(text), "1765209600") << text;
    }
    for (const char* text : {"1970-01-01 08:00:00", "1970.01.01 08:00:00"}) {
        EXPECT_EQ(box_text_seconds(text), "0000000000") << text;
    }
    EXPECT_EQ(box_text_seconds(""), "-590114880");
    EXPECT_EQ(box_text_seconds("not a time"), "-590114880");
}

TEST(TodayStartSeconds, is_the_seconds_text_of_a_local_midnight_read_now) {
    // The clock may pass midnight during the call: either day's start will do.
    const std::string before = today_start_seconds(std::time(nullptr));
    const std::string today = today_start_seconds();
    const std::string after = today_start_seconds(std::time(nullptr));
    EXPECT_TRUE(today == before || today == after) << before << " " << today << " " << after;
    ASSERT_EQ(today.size(), 10u);
    // For example, 1772812800 % 86400 is 57600.
    EXPECT_EQ(std::stoll(today) % 86400, 16 * 3600);  // midnight is 16 hours after 08:00
}

TEST(FormatTimeText, pads_and_picks_parts) {
    const DateTime t{2025, 1, 9, 8, 5, 3};
    struct Case {
        bool pad;
        int part;
        std::string text;
    };
    // Part 2 gives the date, part 3 the time, and part 1 or any other number gives both. Padding
    // widens month, day, hour, minute and second to two digits, but never the year, as the last
    // check shows.
    const Case cases[] = {
        {true, 1, "2025-01-09 08:05:03"}, {false, 1, "2025-1-9 8:5:3"}, {true, 2, "2025-01-09"},
        {false, 2, "2025-1-9"},           {true, 3, "08:05:03"},        {false, 3, "8:5:3"},
        {true, 0, "2025-01-09 08:05:03"}, {false, 7, "2025-1-9 8:5:3"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_time_text(t, c.pad, c.part), c.text) << c.pad << " " << c.part;
    }
    EXPECT_EQ(format_time_text({2025, 12, 19, 18, 20, 12}, true, 1), "2025-12-19 18:20:12");
    EXPECT_EQ(format_time_text(kEarliestDateTime, true, 1), "100-01-01 00:00:00");  // year unpadded
}

TEST(FormatByPicture, writes_picture_letters_and_copies_the_rest) {
    const DateTime evening{2025, 1, 9, 20, 5, 3};
    const DateTime midnight{2025, 12, 19, 0, 7, 0};
    struct Case {
        DateTime t;
        std::string date_picture;
        std::string time_picture;
        bool force_24_hour;
        std::string text;
    };
    // Picture letters are replaced by the time's parts and all other characters are copied. The
    // date and time pictures are joined with nothing between them. hh uses a 12-hour clock
    // (midnight gives 12) unless force_24_hour is set. A picture shorter than three characters is
    // dropped, which is why "h" gives "". yyyy pads the year to four digits, and an invalid date
    // gives "".
    const Case cases[] = {
        {evening, "yyyy-M-dd ", "HH:mm:ss", false, "2025-1-09 20:05:03"},
        {evening, "yyyy-M-dd ", "hh:mm:ss", false, "2025-1-09 08:05:03"},
        {evening, "yyyy-M-dd ", "hh:mm:ss", true, "2025-1-09 20:05:03"},
        {evening, "yyyy/M/d", "", false, "2025/1/9"},
        {evening, "yyyy/MM/dd", "H:m:s", false, "2025/01/0920:5:3"},
        {evening, "", "h:mm", false, "8:05"},
        {evening, "yy", "HH:mm", false, "20:05"},  // a picture under 3 characters is left out
        {evening, "yyyy年M月d日", "", false, "2025年1月9日"},
        {evening, "yy.M", "", false, "25.1"},
        {midnight, "", "hh:mm:ss", false, "12:07:00"},
        {midnight, "", "h", false, ""},
        {midnight, "dd-MM-yyyy ", "HH.mm", false, "19-12-2025 00.07"},
        {kEarliestDateTime, "yyyy-MM-dd", "", false, "0100-01-01"},
        {{2025, 2, 29, 0, 0, 0}, "yyyy-MM-dd", "HH:mm:ss", false, ""},
        {{}, "yyyy-MM-dd", "HH:mm:ss", false, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(format_by_picture(c.t, c.date_picture, c.time_picture, c.force_24_hour), c.text)
            << c.date_picture << "|" << c.time_picture;
    }
}

TEST(DisplayTimeText, ten_characters_are_service_seconds_in_the_locale_clock) {
    struct Case {
        std::string stored;
        std::string on_24_hour_clock;
        std::string on_12_hour_clock;
    };
    // Ten-character texts are read as seconds at UTC+8 and written as yyyy-M-dd with a two-digit
    // hour, and the 12-hour form adds AM or PM. Leading blanks are skipped and digits are read
    // until the first other character, with nothing read giving zero. For example, "17363811xx" is
    // 17363811 seconds, which is 200 days and 83811 seconds, or 07:16:51 at the service. The CJK
    // case is ten characters but thirty bytes and still takes this path.
    const Case cases[] = {
        {"1736381103", "2025-1-09 08:05:03", "2025-1-09 08:05:03 AM"},
        {"1736424303", "2025-1-09 20:05:03", "2025-1-09 08:05:03 PM"},
        {"1736352303", "2025-1-09 00:05:03", "2025-1-09 12:05:03 AM"},
        {"1736395503", "2025-1-09 12:05:03", "2025-1-09 12:05:03 PM"},
        {"0000000000", "1970-1-01 08:00:00", "1970-1-01 08:00:00 AM"},
        {"abcdefghij", "1970-1-01 08:00:00", "1970-1-01 08:00:00 AM"},
        {"星河财务时间一二三四", "1970-1-01 08:00:00", "1970-1-01 08:00:00 AM"},
        {"17363811xx", "1970-7-21 07:16:51", "1970-7-21 07:16:51 AM"},
        {"  12345678", "1970-5-24 05:21:18", "1970-5-24 05:21:18 AM"},
        {"-999999999", "1938-4-25 06:13:21", "1938-4-25 06:13:21 AM"},
        {"2147483648", "2038-1-19 11:14:08", "2038-1-19 11:14:08 AM"},  // past the 32-bit range
        {"9999999999", "2286-11-21 01:46:39", "2286-11-21 01:46:39 AM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(display_time_text(c.stored, true), c.on_24_hour_clock) << c.stored;
        EXPECT_EQ(display_time_text(c.stored, false), c.on_12_hour_clock) << c.stored;
    }
}

TEST(DisplayTimeWriter, writes_what_display_time_text_writes_one_time_after_another) {
    // Days, midnights and the odd texts in a row, as a listing meets them.
    std::vector<std::string> stored = {"1736381103",    "1736424303", "1736352303", "1736395503",
                                       "1736438399",    "1736438400", "1736438401", "0000000000",
                                       "abcdefghij",    "17363811xx", "  12345678", "-999999999",
                                       "2147483648",    "9999999999", "1736381103", "",
                                       "1736381103000", "1736381104", "0000086399"};
    // A step of 3607 seconds moves the hour, minute and second together and crosses each of the
    // three midnights, which gives 72 values.
    for (long long t = 1772812800; t < 1772812800 + 3 * 86400; t += 3607) {
        stored.push_back(std::to_string(t));
    }
    ClockStyle twelve;
    twelve.is_24_hour = false;
    ClockStyle twelve_first = twelve;
    twelve_first.am = "上午";
    twelve_first.pm = "下午";
    twelve_first.designator_first = true;
    // Each style gets a new writer that then formats every text in turn, so any state it keeps
    // from one text must not change the next result.
    for (const ClockStyle& clock : {ClockStyle{}, twelve, twelve_first}) {
        DisplayTimeWriter writer(clock);
        for (const std::string& text : stored) {
            std::string out = "previous cell";
            // Starting from text already in out checks that append adds to the string and does not
            // replace it.
            writer.append(text, out);
            EXPECT_EQ(out, "previous cell" + display_time_text(text, clock))
                << text << (clock.is_24_hour ? " 24" : " 12");
        }
    }
}

// Sets the machine's zone for one test and puts the old one back.
class ZoneTest : public testing::Test {
protected:
    void TearDown() override {
        if (old_zone_) {
            setenv("TZ", old_zone_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        // tzset makes the C library read TZ again, so the tests that follow see the restored zone.
        tzset();
    }
    void use_zone(const char* zone) {
        setenv("TZ", zone, 1);
        tzset();
    }

private:
    // The old zone is copied when the fixture is built, before any use_zone call, because a later
    // setenv may overwrite the string that getenv returned.
    std::optional<std::string> old_zone_ =
        std::getenv("TZ") ? std::optional<std::string>(std::getenv("TZ")) : std::nullopt;
};

TEST_F(ZoneTest, other_texts_are_milliseconds_shown_in_the_machine_zone) {
    struct Case {
        const char* zone;
        std::string stored;
        std::string text;
    };
    // Texts of other lengths are milliseconds shown in the machine zone as yyyy-M-d HH:mm:ss, with
    // New York's summer offset applied. Blanks, including the escaped multi-byte ones, are
    // trimmed, and decimals, exponents, a leading + and a trailing point are read. The
    // milliseconds are truncated toward zero and the seconds then rounded down, so −0.5 gives zero
    // but −1 and −999 give −1 second. Beyond ±8.64e15, and for hex, NaN, Infinity, commas or inner
    // blanks, the result is "".
    const Case cases[] = {
        {"Asia/Shanghai", "1736381103000", "2025-1-9 08:05:03"},
        {"UTC", "1736381103000", "2025-1-9 00:05:03"},
        {"America/New_York", "1736381103000", "2025-1-8 19:05:03"},
        {"America/New_York", "1720000000000", "2024-7-3 05:46:40"},  // summer time
        {"Asia/Shanghai", "", "1970-1-1 08:00:00"},
        {"UTC", "", "1970-1-1 00:00:00"},
        {"Asia/Shanghai", " \t1736381103999\r\n", "2025-1-9 08:05:03"},
        {"Asia/Shanghai",
         "\xE3\x80\x80"
         "0\xC2\xA0",
         "1970-1-1 08:00:00"},
        {"Asia/Shanghai", "1.736381103e12", "2025-1-9 08:05:03"},
        {"Asia/Shanghai", "+1736381103000.", "2025-1-9 08:05:03"},
        {"Asia/Shanghai", ".5", "1970-1-1 08:00:00"},
        {"Asia/Shanghai", "-0.5", "1970-1-1 08:00:00"},
        {"Asia/Shanghai", "-1", "1970-1-1 07:59:59"},
        {"Asia/Shanghai", "-999", "1970-1-1 07:59:59"},
        {"Asia/Shanghai", "1e-400", "1970-1-1 08:00:00"},
        {"Asia/Shanghai", "8.64e15", "275760-9-13 08:00:00"},
        {"Asia/Shanghai", "8640000000000001", ""},
        {"Asia/Shanghai", "-8.64e15x", ""},
        {"Asia/Shanghai", "1e400", ""},
        {"Asia/Shanghai", "abc", ""},
        {"Asia/Shanghai", "12 34", ""},
        {"Asia/Shanghai", "0x10", ""},
        {"Asia/Shanghai", "NaN", ""},
        {"Asia/Shanghai", "Infinity", ""},
        {"Asia/Shanghai", "1e", ""},
        {"Asia/Shanghai", "-", ""},
        {"Asia/Shanghai", ".", ""},
        {"Asia/Shanghai", "1,5", ""},
        {"Asia/Shanghai",
         "\xC0\xA0"
         "5",
         ""},  // an overlong blank is no blank
    };
    for (const Case& c : cases) {
        use_zone(c.zone);
        EXPECT_EQ(display_time_text(c.stored, true), c.text) << c.zone << " " << c.stored;
    }
}

// Today is the service's (UTC+8), whatever the machine's zone: a machine in
// New York still on 6 March lists the service's 7 March.
TEST_F(ZoneTest, today_starts_at_the_service_midnight_in_every_machine_zone) {
    struct Case {
        const char* zone;
        std::time_t now;
        std::string seconds;
    };
    // In each case the result is the service's midnight: 1772868605 − 1772812800 = 55805 seconds,
    // which is 15:30:05 into the service's day. One second before 1772812800 falls in the previous
    // day, whose start is 86400 seconds earlier, and 1772899200 starts the next day.
    const Case cases[] = {
        // 2026-03-07 07:30:05 UTC, 15:30:05 at the service
        {"UTC", 1772868605, "1772812800"},               // 2026-03-07 00:00:00
        {"Asia/Shanghai", 1772868605, "1772812800"},     // 15:30:05 there
        {"America/New_York", 1772868605, "1772812800"},  // 02:30:05 there
        // 2026-03-07 02:20:00 UTC: still 6 March in New York
        {"America/New_York", 1772850000, "1772812800"},
        {"Pacific/Kiritimati", 1772850000, "1772812800"},  // 16:20 there
        // 2026-03-06 16:30:00 UTC: 00:30 on 7 March at the service, still
        // 6 March in UTC and New York, already the 7th in Kiritimati
        {"UTC", 1772814600, "1772812800"},
        {"America/New_York", 1772814600, "1772812800"},
        {"Pacific/Kiritimati", 1772814600, "1772812800"},
        // 2026-03-06 15:59:59 UTC: the last second of 6 March at the service,
        // already the 7th in Kiritimati (UTC+14)
        {"Pacific/Kiritimati", 1772812799, "1772726400"},
        {"UTC", 1772812799, "1772726400"},
        // The last second of 7 March and the first of 8 March in Shanghai.
        {"Asia/Shanghai", 1772899199, "1772812800"},
        {"Asia/Shanghai", 1772899200, "1772899200"},
        {"America/New_York", 1772899200, "1772899200"},
    };
    for (const Case& c : cases) {
        use_zone(c.zone);
        EXPECT_EQ(today_start_seconds(c.now), c.seconds) << c.zone << " " << c.now;
    }
}

TEST_F(ZoneTest, seconds_texts_do_not_follow_the_machine_zone) {
    for (const char* zone : {"UTC", "America/New_York", "Asia/Shanghai", "Pacific/Kiritimati"}) {
        use_zone(zone);
        // Both directions use the fixed eight-hour shift, so the results are the same under every
        // zone set here.
        EXPECT_EQ(box_text_seconds("2025-12-09 23:59:59"), "1765295999") << zone;
        EXPECT_EQ(display_time_text("1736381103", true), "2025-1-09 08:05:03") << zone;
    }
}

}  // namespace
