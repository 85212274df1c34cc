#pragma once

#include <QString>
#include <string_view>

// A UTF-8 text of the logic as the widgets take it.
inline QString qtext(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}
