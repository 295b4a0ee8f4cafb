/*
 * Builds and reads the output-format combo box, whose item data is an extension: empty to keep
 * each source's format, otherwise the codec's output extension. format_for_extension turns that
 * extension back into a format.
 */
#include "ui/settings/output_format_choice.h"

#include <QComboBox>

#include "codecs/registry.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

QComboBox* make_output_format_combo(QWidget* parent, const char* name, const QRect& geometry) {
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setGeometry(geometry);
    combo->addItem(WindowText::tr(kKeepSourceFormat), QString());
    for (const Codec* codec : all_codecs())
        combo->addItem(qt_text(codec->name), qt_text(output_extension(codec->format)));
    return combo;
}

void select_output_format(QComboBox& combo, std::string_view stored) {
    const int found = combo.findData(qt_text(stored));
    // An extension that matches no item falls back to item 0 rather than keeping the previous
    // choice.
    combo.setCurrentIndex(stored.empty() || found < 0 ? 0 : found);
}

std::string chosen_output_extension(const QComboBox& combo) {
    return combo.currentData().toString().toStdString();
}

std::optional<ImageFormat> chosen_output_format(const QComboBox& combo) {
    return format_for_extension(chosen_output_extension(combo));
}

}  // namespace pixmerle::ui
