/*
 * Checks the dialog that edits the shop's Alipay and WeChat fee rates. It fills its boxes from
 * sxf.ini in the run folder; on 按钮1 it turns each typed percentage into a fraction in the shared
 * session, writes the typed texts back to sxf.ini and reports through the scripted prompts. Every
 * test starts and ends with a fresh Session, because the rates live in global state that other
 * tests read.
 */
#include "bills/fee_rate_window.h"

#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <filesystem>

#include "core/session.h"
#include "core/settings_file.h"
#include "support/scripted_prompts.h"
#include "support/test_run_directory.h"

namespace {

class FeeRateWindowTest : public testing::Test {
protected:
    void SetUp() override { session() = Session{}; }
    void TearDown() override { session() = Session{}; }

    void type_and_confirm(FeeRateWindow& window, const QString& alipay, const QString& wechat) {
        window.findChild<QLineEdit*>("支付宝费率框")->setText(alipay);
        window.findChild<QLineEdit*>("微信费率框")->setText(wechat);
        QTest::mouseClick(window.findChild<QPushButton*>("按钮1"), Qt::LeftButton);
    }

    // sxf.ini is written and read in this folder; the window finds the file there.
    TestRunDirectory run_dir_;
    ScriptedPrompts prompts_;
};

TEST_F(FeeRateWindowTest, shows_empty_boxes_without_sxf_ini_and_the_stored_texts_with_it) {
    FeeRateWindow empty;
    EXPECT_EQ(empty.findChild<QLineEdit*>("支付宝费率框")->text(), "");
    // The stored texts are shown as written, percent sign included, not as parsed rates.
    run_dir_.write("sxf.ini", "[sxf]\r\nzhifubao=0.6\r\nweixin=0.38%\r\n");
    FeeRateWindow stored;
    EXPECT_EQ(stored.findChild<QLineEdit*>("支付宝费率框")->text(), "0.6");
    EXPECT_EQ(stored.findChild<QLineEdit*>("微信费率框")->text(), "0.38%");
}

TEST_F(FeeRateWindowTest, stores_the_typed_percentages_and_sets_the_session_rates) {
    struct Case {
        QString alipay, wechat;
        float alipay_rate, wechat_rate;
    };
    // kUnset: empty boxes leave the rate unset, so no fee is written.
    constexpr float kUnset = -1.0f;
    // "0.6" becomes 0.006 and "0.38%" 0.0038: the box holds a percentage with or without its sign,
    // and "3", exactly 3 %, is taken without a question.
    const Case cases[] = {{"0.6", "0.38", 0.006f, 0.0038f},
                          {"0.38%", "", 0.0038f, kUnset},
                          {"3", "0", 0.03f, 0.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.alipay.toStdString());
        FeeRateWindow window;
        type_and_confirm(window, c.alipay, c.wechat);
        EXPECT_FLOAT_EQ(session().fee_rate_zhifubao.value_or(kUnset), c.alipay_rate);
        EXPECT_FLOAT_EQ(session().fee_rate_weixin.value_or(kUnset), c.wechat_rate);
        // sxf.ini keeps the text as typed, so "0.38%" is stored with its sign and an empty box as
        // empty text.
        EXPECT_EQ(read_setting(run_dir_.file("sxf.ini"), "sxf", "zhifubao"),
                  c.alipay.toStdString());
        EXPECT_EQ(read_setting(run_dir_.file("sxf.ini"), "sxf", "weixin"), c.wechat.toStdString());
        ASSERT_FALSE(prompts_.messages.empty());
        EXPECT_EQ(prompts_.messages.back().text, "设置成功");
        EXPECT_EQ(prompts_.messages.back().caption, "信息：");
        EXPECT_EQ(window.result(), QDialog::Accepted);
    }
}

TEST_F(FeeRateWindowTest, a_rate_above_three_percent_is_saved_only_when_the_user_confirms) {
    struct Case {
        QString alipay, wechat;
        const char* question_starts;
    };
    const Case cases[] = {
        {"60", "0.38", "支付宝费率 60% 远高于常见费率"},
        {"0.38", "3.5%", "微信费率 3.5% 远高于常见费率"},
        {"5", "100", "支付宝费率 5%、微信费率 100% 远高于常见费率"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.question_starts);
        // Each case runs twice, declining and then accepting, each time from a fresh session and
        // no sxf.ini.
        for (bool confirmed : {false, true}) {
            session() = Session{};
            std::filesystem::remove(run_dir_.path() / "sxf.ini");
            prompts_.messages.clear();
            prompts_.questions.clear();
            // The queued answer replies to the single warning question, which names every rate
            // above 3 %.
            prompts_.answers.push_back(confirmed);
            FeeRateWindow window;
            type_and_confirm(window, c.alipay, c.wechat);
            ASSERT_EQ(prompts_.questions.size(), 1u);
            EXPECT_TRUE(prompts_.questions[0].text.startsWith(QString::fromUtf8(c.question_starts)))
                << prompts_.questions[0].text.toStdString();
            // Declining saves neither rate, not even the one within range.
            EXPECT_EQ(session().fee_rate_zhifubao.has_value(), confirmed);
            EXPECT_EQ(std::filesystem::exists(run_dir_.path() / "sxf.ini"), confirmed);
            EXPECT_EQ(prompts_.message_texts(),
                      confirmed ? QStringList{"设置成功"} : QStringList{});
        }
    }
}

TEST_F(FeeRateWindowTest, saving_two_empty_boxes_says_that_no_rate_is_set) {
    run_dir_.write("sxf.ini", "[sxf]\r\nzhifubao=0.6\r\nweixin=0.38\r\n");
    FeeRateWindow window;
    type_and_confirm(window, "", "");
    // Two empty boxes clear both rates and the stored text, a different message replaces 设置成功, and
    // the window still closes as accepted.
    EXPECT_EQ(session().fee_rate_zhifubao, std::nullopt);
    EXPECT_EQ(session().fee_rate_weixin, std::nullopt);
    EXPECT_EQ(read_setting(run_dir_.file("sxf.ini"), "sxf", "zhifubao"), "");
    EXPECT_EQ(prompts_.message_texts(),
              QStringList{"已清除费率：没有设置任何费率，查询账单时不会写入手续费。"});
    EXPECT_EQ(window.result(), QDialog::Accepted);
}

TEST_F(FeeRateWindowTest, an_unwritable_sxf_ini_is_reported_and_the_window_stays) {
    // A folder where the file should be: it cannot be written as a file.
    std::filesystem::create_directory(run_dir_.path() / "sxf.ini");
    FeeRateWindow window;
    window.show();
    type_and_confirm(window, "0.6", "0.38");
    // The session rate is set even though sxf.ini could not be written.
    EXPECT_FLOAT_EQ(session().fee_rate_zhifubao.value_or(-1.0f), 0.006f);
    ASSERT_EQ(prompts_.messages.size(), 1u);
    EXPECT_NE(prompts_.messages[0].text, "设置成功");
    EXPECT_TRUE(prompts_.messages[0].text.contains("sxf.ini"));
    EXPECT_TRUE(window.isVisible());
}

}  // namespace
