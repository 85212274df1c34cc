/*
 * Builds the plain receipt text of one payment row and splits such text back into lines for
 * printing. Fields are taken by PaymentColumn index between fixed captions and joined with CRLF.
 */
#include "bills/receipt_text.h"

#include <cstddef>

#include "bills/bill_columns.h"

namespace {

// A column past the end of the row, or a negative one that wraps to a huge size_t, gives an empty
// field instead of an out-of-range access.
std::string_view cell(const std::vector<std::string>& row, int column) {
    return static_cast<std::size_t>(column) < row.size()
               ? std::string_view(row[static_cast<std::size_t>(column)])
               : std::string_view();
}

}  // namespace

// support_phone is appended after the last caption line with no break after it.
std::string receipt_text(const std::vector<std::string>& row, std::string_view support_phone) {
    std::string text = "配置的商户名称\r\n\r\n门店编号：";
    text += cell(row, PaymentColumn::shop_id);
    text += "\r\n门店名称：";
    text += cell(row, PaymentColumn::shop_name);
    text += "\r\n支付金额：";
    text += cell(row, PaymentColumn::amount);
    text += "\r\n支付类型\r\n支付单号：";
    text += cell(row, PaymentColumn::order_number);
    text += "\r\n支付时间：";
    text += cell(row, PaymentColumn::paid_at);
    text += "\r\n收银员：";
    text += cell(row, PaymentColumn::operator_name);
    text += "\r\n员工固定编号：";
    text += cell(row, PaymentColumn::operator_id);
    text += "\r\n\r\n贵宾签名：______________\r\n\r\n青杉提供技术支持\r\n";
    text += support_phone;
    return text;
}

// Splits at CR, LF or CRLF; CRLF counts as one break, so "a\r\n\r\nb" gives "a", "", "b". A break
// at the very end adds no empty last line, because the loop stops once start reaches the size.
std::vector<std::string> receipt_lines(std::string_view text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find_first_of("\r\n", start);
        if (end == std::string_view::npos) {
            lines.emplace_back(text.substr(start));
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return lines;
}
