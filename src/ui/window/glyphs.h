// The window's small pictures, drawn in code so the program carries no image files.
#pragma once

#include <QPixmap>

namespace pixmerle::ui {

QPixmap add_images_glyph(int side);   // a picture with a plus sign (btnAdd)
QPixmap start_batch_glyph(int side);  // two stacked pictures with an arrow (btnBatch)
QPixmap folder_glyph(int side);       // a folder (btnDir)
QPixmap web_page_glyph(int side);     // a globe (status-strip link)

}  // namespace pixmerle::ui
