// The images among files and folders given to the list at once (dropped on it, named on
// the command line, handed over by a second start): a folder stands for every file under
// it, at any depth; a file counts when its extension (any letter case) is one of the
// checked types' ("jpg"/"jpeg", "png", "bmp", "gif") or of a format without a type box
// ("webp", "heic"/"heif", "avif", "tif"/"tiff").
#pragma once

#include <QStringList>

#include "ui/image_list_filter.h"

namespace pixmerle::ui {

// The images of `paths`, in their order; a folder's files come sorted by path. Paths that
// name nothing, and symbolic links to folders met inside a folder, are left out.
QStringList collect_images(const QStringList& paths, const ImageTypeChoice& types);

}  // namespace pixmerle::ui
