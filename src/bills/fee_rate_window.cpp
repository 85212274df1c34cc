/*
 * A dialog for typing the Alipay and WeChat Pay fee percentages, filled from sxf.ini when that
 * file exists. Saving runs in a fixed order: every typed text is checked first, then one question
 * covers all unusually high rates, and only then are the texts handed to save_fee_rates. That call
 * sets the session's rates and writes the file. Any refusal or rejection returns before anything
 * changes, and the dialog closes only after a successful write.
 */
#include "bills/fee_rate_window.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>

#include "bills/fee_rates.h"
#include "core/number_text.h"
#include "chrome/form_controls.h"
#include "chrome/prompts.h"
#include "core/session.h"

FeeRateWindow::FeeRateWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("FeeRateWindow"));
    setWindowTitle(QString());
    setFixedSize(295, 242);
    move(50, 50);
    form_transparent_label(this, QStringLiteral("透明标签34"), QStringLiteral("自定义手续费："),
                           {8, 62, 86, 16});
    form_transparent_label(this, QStringLiteral("透明标签35"), QStringLiteral("支付宝："),
                           {126, 59, 40, 24});
    zhifubao_ = form_edit(this, QStringLiteral("支付宝费率框"), {176, 60, 41, 22});
    form_transparent_label(this, QStringLiteral("透明标签36"), QStringLiteral("%"),
                           {222, 59, 16, 24});
    form_transparent_label(this, QStringLiteral("透明标签37"), QStringLiteral("微信："),
                           {142, 94, 40, 24});
    weixin_ = form_edit(this, QStringLiteral("微信费率框"), {177, 95, 41, 22});
    form_transparent_label(this, QStringLiteral("透明标签38"), QStringLiteral("%"),
                           {223, 94, 16, 24});
    QPushButton* confirm =
        form_button(this, QStringLiteral("按钮1"), QStringLiteral("确认设置"), {176, 160, 80, 32});
    // Not auto-default, so pressing Enter in a rate box does not save through the dialog's
    // default-button handling; only a click saves.
    confirm->setAutoDefault(false);
    connect(confirm, &QPushButton::clicked, this, &FeeRateWindow::save);

    // The boxes are filled only when read_fee_rate_texts reports that sxf.ini exists; otherwise
    // they stay empty.
    FeeRateTexts texts;
    if (read_fee_rate_texts(texts)) {
        zhifubao_->setText(QString::fromStdString(texts.zhifubao));
        weixin_->setText(QString::fromStdString(texts.weixin));
    }
}

// The first text that is neither blank nor a valid percentage stops the save with focus on its
// box, so neither the session nor the file is touched.
void FeeRateWindow::save() {
    FeeRateTexts texts{zhifubao_->text().toStdString(), weixin_->text().toStdString()};
    // A text that is no percentage would be stored and later read as no rate
    // (or an absurd one): refuse it and keep what is stored.
    const struct {
        const std::string& text;
        QLineEdit* box;
        const char* name;
    } typed[] = {{texts.zhifubao, zhifubao_, "支付宝"}, {texts.weixin, weixin_, "微信"}};
    for (const auto& rate : typed) {
        if (!is_acceptable_fee_percent(rate.text)) {
            show_message(this, QStringLiteral("%1费率格式不正确：请填写 0 到 100 之间的百分数，"
                                              "例如 0.38（不填则不写入手续费）。未保存任何费率。")
                                   .arg(QString::fromUtf8(rate.name)));
            rate.box->setFocus();
            return;
        }
    }
    // A rate such as "5" gives a fraction of 0.05, which is above kUsualFeeRateLimit, so "支付宝费率
    // 5%" is listed; a blank text yields no fraction and is never listed.
    QStringList high;
    for (const auto& rate : typed) {
        const std::optional<float> fraction = fee_rate_from_text(rate.text);
        if (fraction && *fraction > kUsualFeeRateLimit) {
            high << QStringLiteral("%1费率 %2%").arg(QString::fromUtf8(rate.name))
                        .arg(QString::fromStdString(float_text(*fraction * 100.0f)));
        }
    }
    // One yes/no question covers every high rate; answering no returns before the session or the
    // file changes.
    if (!high.isEmpty() &&
        !prompts().ask_yes_no(this,
                              high.join(QStringLiteral("、")) +
                                  QStringLiteral(" 远高于常见费率，查询时会按它写入每笔支付宝或"
                                                 "微信账单的手续费。确定吗？"),
                              QStringLiteral("信息："))) {
        return;
    }
    // save_fee_rates sets the session's rates before writing, so a failed write still leaves the
    // new rates in force.
    if (!save_fee_rates(session(), texts)) {
        // The rates are in force, but the next start would read the old ones:
        // say so instead of reporting success.
        show_message(this, QStringLiteral("新费率本次运行有效，但无法保存到 sxf.ini，"
                                          "程序关闭后将恢复原费率。"));
        return;
    }
    // Both texts empty means both rates are now unset.
    if (texts.zhifubao.empty() && texts.weixin.empty()) {
        // Nothing is set: "设置成功" would read as if fees were now written.
        show_message(this, QStringLiteral("已清除费率：没有设置任何费率，查询账单时不会写入手续费。"));
    } else {
        show_message(this, QStringLiteral("设置成功"));
    }
    accept();
}
