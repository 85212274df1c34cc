/*
 * Floats print with six significant digits and switch to an exponent at 1234567. Doubles and money
 * sums or differences drop trailing zeros, and two empty texts add to 0.
 */
#include "core/figure_text.h"

#include <gtest/gtest.h>

namespace {

TEST(FigureText, figures_as_formatted_printing_writes_them) {
    EXPECT_EQ(float_figure_text(12345.67f), "12345.7");
    EXPECT_EQ(float_figure_text(1234567.0f), "1.23457e+06");
    EXPECT_EQ(float_figure_text(0.0f), "0");
    EXPECT_EQ(figure_text(12345.67), "12345.67");
    EXPECT_EQ(figure_text(0.0), "0");
    EXPECT_EQ(add_money_texts("", ""), "0");
    EXPECT_EQ(add_money_texts("9.90", "9.90"), "19.8");
    EXPECT_EQ(subtract_money_texts("1234.5", "34.5"), "1200");
}

}  // namespace
