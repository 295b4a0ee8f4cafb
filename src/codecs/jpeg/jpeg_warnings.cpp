#include "codecs/jpeg/jpeg_warnings.h"

#include <cstdio>

// After <cstdio>: libjpeg's header uses FILE without including it.
#include <jerror.h>
#include <jpeglib.h>

namespace pixmerle {

bool jpeg_warning_loses_pixels(int message_code) {
    switch (message_code) {
        // Lose nothing: the pixels come out as the encoder made them.
        case JWRN_EXTRANEOUS_DATA:  // stray bytes between segments, skipped
        case JWRN_JFIF_MAJOR:       // an unknown JFIF version; the stream itself is standard
        case JWRN_ADOBE_XFORM:      // an unknown Adobe transform code; the colour space is guessed
        case JWRN_NOT_SEQUENTIAL:   // progression fields of a sequential scan, ignored
        case JWRN_TOO_MUCH_DATA:    // a caller asking for rows past the end; none are lost
        case JWRN_BOGUS_ICC:        // only from jpeg_read_icc_profile, which is not used
            return false;
        // Lose pixels: JWRN_JPEG_EOF and JWRN_HIT_MARKER (data cut short, the rest grey),
        // JWRN_HUFF_BAD_CODE and JWRN_ARITH_BAD_CODE (corrupt entropy data),
        // JWRN_MUST_RESYNC (a restart marker missing, rows shifted), JWRN_BOGUS_PROGRESSION
        // (refinement of coefficients never sent), and whatever a later libjpeg adds.
        default:
            return true;
    }
}

}  // namespace pixmerle
