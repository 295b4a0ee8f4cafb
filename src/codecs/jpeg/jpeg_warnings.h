// Which libjpeg warnings end a decode. libjpeg warns, and goes on, when data is missing or
// corrupt, filling what it lost with grey; a warning that loses no pixel (extra bytes
// before a marker, which many cameras write, or an unknown JFIF version) is accepted.
#pragma once

namespace pixmerle {

// True when libjpeg's warning `message_code` (a JWRN_ code of jerror.h) means pixels were
// or will be lost or wrong. Codes this build does not know count as lost pixels.
bool jpeg_warning_loses_pixels(int message_code);

}  // namespace pixmerle
