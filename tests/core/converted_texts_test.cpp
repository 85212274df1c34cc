#include "core/converted_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/text_encoding.h"

namespace {

// Every text gets its own conversion, whether it comes again at once, after
// another one, or after the cache is full.
TEST(ConvertedTexts, gives_each_text_its_own_conversion_in_any_order) {
    std::vector<std::string> texts = {"支付宝", "支付宝", "微信", "支付宝", "", "微信"};
    for (int i = 0; i < 600; ++i) {
        texts.push_back("收银员" + std::to_string(i));
    }
    texts.push_back("支付宝");
    texts.push_back("收银员599");
    texts.push_back("收银员599");
    texts.push_back("收银员3");

    ConvertedTexts converted(to_gbk);
    for (const std::string& text : texts) {
        EXPECT_EQ(std::string(converted.of(text)), to_gbk(text)) << text;
    }

    // A moved cache keeps what it remembered.
    ConvertedTexts moved = std::move(converted);
    EXPECT_EQ(std::string(moved.of("微信")), to_gbk("微信"));
    EXPECT_EQ(std::string(moved.of("收银员1")), to_gbk("收银员1"));
}

}  // namespace
