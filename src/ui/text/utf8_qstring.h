// The engine's texts are UTF-8 views; Qt's are QStrings.
#pragma once

#include <QString>
#include <string_view>

namespace pixmerle::ui {

inline QString qt_text(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

}  // namespace pixmerle::ui
