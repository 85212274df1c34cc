#pragma once

#include <initializer_list>

// ctest counts a test program as passed when cases inside it were skipped,
// so a skip nobody reads would hide a case that never ran. A skipped case
// therefore fails the run unless the table of its test lists it with the
// reason a platform cannot run it:
//
//   const PlatformSkips kPlatformSkips{
//       {"SettingsFileTest.unreadable_file_is_not_replaced",
//        "cannot drop root's rights here"},
//   };
//
// A skip is allowed when the case's full name (suite.name) is listed and its
// skip message holds the listed reason.
struct PlatformSkip {
    const char* test;
    const char* why;
};

class PlatformSkips {
public:
    PlatformSkips(std::initializer_list<PlatformSkip> skips);
};

// Makes every skip that no table allows a failure of its case. Each test
// main calls it after InitGoogleTest.
void fail_unlisted_skips();
