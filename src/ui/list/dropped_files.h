// The images among files and folders given to the list at once (dropped on it, named on
// the command line, handed over by a second start): a folder stands for every file under
// it, at any depth; a file counts when its extension (any letter case) is one of the
// checked types' ("jpg"/"jpeg", "png", "bmp", "gif") or of a format without a type box
// ("webp", "heic"/"heif", "avif", "tif"/"tiff"). Under a folder, names with a leading dot
// are left out, and so are links, to folders and to image files (no link is followed, as
// on the command line), and the output folder with all it holds (a run never reads what an
// earlier one wrote). Each image of a folder keeps its place: its output goes to the
// folder's name and the file's subfolder under the output folder. What a folder gave
// nothing for is kept, so the window can say so. Without subfolders (`subfolders` false) a
// folder stands only for the files directly in it.
#pragma once

#include <QString>
#include <QStringList>
#include <vector>

#include "ui/list/image_list_filter.h"

namespace pixmerle::ui {

struct CollectedImage {
    QString path;
    // Where its output goes under the output folder: "Trip/day1" for Trip/day1/a.jpg given
    // as the folder Trip; empty for a file given itself.
    QString subfolder;
    bool operator==(const CollectedImage&) const = default;
};

// A folder, or a link to an image, found under a given one, that added nothing.
struct LeftOutFolder {
    enum class Reason {
        LinkNotFollowed,      // a link to a folder
        FileLinkNotFollowed,  // a link to an image file
        NoImages,             // no image at any depth; its subfolders are not named as well
        OutputFolder,         // the output folder, with all it holds
    };
    QString path;  // absolute
    Reason reason;
    bool operator==(const LeftOutFolder&) const = default;
};

struct CollectedFiles {
    std::vector<CollectedImage> images;
    std::vector<LeftOutFolder> left_out;  // each given folder's sorted by path
};

// The images of `paths`, in their order; a folder's files come sorted by path. Paths that
// name nothing are left out, without a word (a hidden name under a folder as well).
// `output_folder`: the run's, left out where a folder holds it (empty: none).
CollectedFiles collect_images(const QStringList& paths, const ImageTypeChoice& types,
                              bool subfolders = true, const QString& output_folder = {});

}  // namespace pixmerle::ui
