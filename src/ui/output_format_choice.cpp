/*
 * Fills a format combo with fixed items whose data is the output extension, and maps a stored
 * extension to a selection and back. Item 0 carries an empty extension and stands for keeping the
 * source format.
 */
#include "ui/output_format_choice.h"

#include <QComboBox>

namespace pixmerle::ui {
namespace {

struct FormatItem {
    const char* text;
    const char* extension;
};

constexpr FormatItem kItems[] = {
    {kKeepSourceFormat, ""}, {"JPG", "jpg"},   {"PNG", "png"},   {"BMP", "bmp"},  {"GIF", "gif"},
    {"WebP", "webp"},        {"HEIC", "heic"}, {"AVIF", "avif"}, {"TIFF", "tif"},
};

}  // namespace

QComboBox* make_output_format_combo(QWidget* parent, const char* name, const QRect& geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(geometry);
    for (const FormatItem& item : kItems)
        combo->addItem(QString::fromUtf8(item.text), QString::fromLatin1(item.extension));
    return combo;
}

void select_output_format(QComboBox& combo, std::string_view stored) {
    const int found =
        combo.findData(QString::fromUtf8(stored.data(), static_cast<qsizetype>(stored.size())));
    // An empty or unmatched extension selects item 0; matching is on the item data, so "tiff"
    // finds nothing (the item holds "tif") and falls back to keeping the source format.
    combo.setCurrentIndex(stored.empty() || found < 0 ? 0 : found);
}

std::string chosen_output_extension(const QComboBox& combo) {
    return combo.currentData().toString().toStdString();
}

}  // namespace pixmerle::ui
