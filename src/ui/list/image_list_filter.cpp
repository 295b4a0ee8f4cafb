/*
 * Derives the dialog's filter texts from the codec registry. kTypeBoxExtensions ties each type box
 * to a format. chosen_extensions expands a checked box into every extension of its format, and
 * more_type_extensions gathers the extensions of codecs without a box. The filter builders join
 * these as "*.ext;" patterns after a description that is translated on each call.
 */
#include "ui/list/image_list_filter.h"

#include <algorithm>
#include <array>
#include <string_view>

#include "codecs/registry.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

namespace {

// The formats that have a type check box, by their output extensions, in the boxes' order
// (ImageTypeChoice's fields).
constexpr std::array<std::string_view, 4> kTypeBoxExtensions = {"jpg", "png", "bmp", "gif"};

// A codec counts as boxed when its format's output extension is one of the four box extensions, so
// its other extensions (like "jpeg") follow it automatically.
bool has_type_box(const Codec& codec) {
    return std::ranges::find(kTypeBoxExtensions, output_extension(codec.format)) !=
           kTypeBoxExtensions.end();
}

// Read when asked for, so it is in the language installed by then.
QString description() { return WindowText::tr("图片文件") + QLatin1Char('|'); }

QString patterns_of(const QStringList& extensions) {
    QString patterns;
    for (const QString& extension : extensions)
        patterns += QStringLiteral("*.") + extension + QLatin1Char(';');
    return patterns;
}

}  // namespace

QStringList chosen_extensions(const ImageTypeChoice& choice) {
    // The static_assert keeps these flags and kTypeBoxExtensions the same length, so box i always
    // means kTypeBoxExtensions[i].
    const std::array checked = {choice.jpg, choice.png, choice.bmp, choice.gif};
    static_assert(checked.size() == kTypeBoxExtensions.size());
    QStringList extensions;
    for (std::size_t box = 0; box < checked.size(); ++box) {
        if (!checked[box]) continue;
        // Each checked box contributes every extension of the format named by its output
        // extension, in the registry's order for that format.
        for (const std::string_view extension :
             extensions_of(*format_for_extension(kTypeBoxExtensions[box])))
            extensions << qt_text(extension);
    }
    return extensions;
}

QStringList more_type_extensions() {
    QStringList extensions;
    for (const Codec* codec : all_codecs()) {
        if (has_type_box(*codec)) continue;
        for (const std::string_view extension : codec->extensions) extensions << qt_text(extension);
    }
    return extensions;
}

QString more_types_filter() {
    QStringList names;
    for (const Codec* codec : all_codecs())
        if (!has_type_box(*codec)) names << qt_text(codec->name);
    // The codec names are joined by WindowText::listed into the description, and the patterns
    // follow after "|".
    return WindowText::tr("%1 图片").arg(WindowText::listed(names)) + QLatin1Char('|') +
           patterns_of(more_type_extensions());
}

QString build_image_filter(const ImageTypeChoice& choice) {
    return description() + patterns_of(chosen_extensions(choice));
}

// boxes_filter ends in ";" (or "|" when no box is checked), so the box-less patterns extend its
// first line. The "|" then starts the second line, which is more_types_filter().
QString open_dialog_filter(const QString& boxes_filter) {
    return boxes_filter + patterns_of(more_type_extensions()) + QLatin1Char('|') +
           more_types_filter();
}

// Compares with description() in the current language, so a filter built before a language change
// no longer matches.
bool filter_has_no_types(const QString& filter) { return filter.trimmed() == description(); }

}  // namespace pixmerle::ui
