// The open dialog's file filter, built from the four type check boxes, in the
// "description|patterns" form ("图片文件|*.jpg;*.jpeg;*.png;"; the descriptions in the
// chosen language). The dialog module
// (file_dialogs.h) turns it into QFileDialog's form.
#pragma once

#include <QCoreApplication>
#include <QString>
#include <QStringList>

namespace pixmerle::ui {

// Shown (as a warning) instead of the dialog when no type box is checked.
inline constexpr char kNoImageTypeWarning[] =
    QT_TRANSLATE_NOOP("Pixmerle", "请选择包含的图片类型。");

// One field per type check box, in the boxes' order. Files of every other format are always
// offered and always taken.
struct ImageTypeChoice {
    bool jpg = true;  // "*.jpg;*.jpeg;"
    bool png = true;  // "*.png;"
    bool bmp = true;  // "*.bmp;"
    bool gif = true;  // "*.gif;"
};

// The extensions of the checked types, lower case and without the dot, in the order jpg,
// jpeg, png, bmp, gif.
QStringList chosen_extensions(const ImageTypeChoice& choice);

// "图片文件|" followed by the patterns of the checked types in the order jpg, png, bmp,
// gif, each pattern list keeping its trailing ";".
QString build_image_filter(const ImageTypeChoice& choice);

// The extensions of the formats that have no box, lower case and without the dot, in the
// registry's order: files with them are taken from drops and the command line
// whatever the type boxes say.
QStringList more_type_extensions();

// The open dialog's one more filter line, after the type boxes' one: those formats,
// always offered, named as their codecs name them in the registry's order
// ("WebP、HEIC、AVIF、TIFF 图片|*.webp;*.heic;*.heif;*.avif;*.avifs;*.tif;*.tiff;").
QString more_types_filter();

// The open dialog's whole filter for the type boxes' `boxes_filter` (build_image_filter):
// its first line offers the boxed types checked and every type without a box at once, so
// both kinds can be picked together; the second is more_types_filter()
// ("图片文件|*.png;*.webp;...;*.tiff;|WebP、HEIC、AVIF、TIFF 图片|*.webp;...").
QString open_dialog_filter(const QString& boxes_filter);

// True when `filter`, trimmed of blanks, is just "图片文件|": no type was checked.
bool filter_has_no_types(const QString& filter);

}  // namespace pixmerle::ui
