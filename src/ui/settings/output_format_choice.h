// The output-format choice of the left panel: "原格式" keeps each source's format, every
// other item converts all outputs to its format. Each item carries the extension that
// config.ini stores for it (cfg/outputformat), one of the registry's: format_for_extension
// (codecs/registry.h) reads it back.
#pragma once

#include <QCoreApplication>
#include <QRect>
#include <optional>
#include <string>
#include <string_view>

#include "codecs/registry.h"

class QComboBox;
class QWidget;

namespace pixmerle::ui {

// The first item's text: keep the source's format (stored as the empty extension).
inline constexpr char kKeepSourceFormat[] = QT_TRANSLATE_NOOP("Pixmerle", "原格式");

// The combo box with its items: "原格式", then one per codec in the registry's order, its
// name as the text and its output extension as the data (JPG "jpg", ..., TIFF "tif").
QComboBox* make_output_format_combo(QWidget* parent, const char* name, const QRect& geometry);

// Selects the item whose extension is `stored`; "原格式" for an empty or unknown value.
void select_output_format(QComboBox& combo, std::string_view stored);

// The chosen item's extension: "" for "原格式", else "jpg", "png", ..., "tif".
std::string chosen_output_extension(const QComboBox& combo);

// The chosen item's format; none for "原格式".
std::optional<ImageFormat> chosen_output_format(const QComboBox& combo);

}  // namespace pixmerle::ui
