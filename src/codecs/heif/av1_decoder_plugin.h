// libheif's AV1 decoder, replaced by one over the same dav1d for one reason: libheif's
// own leaves dav1d's logger at its default, which prints dav1d's diagnostics of a damaged
// file ("Unknown OBU type 13 of size 1452") on standard error, unrelated to any file and
// past the program's messages. This one keeps dav1d quiet; the same failure still reaches
// libheif through the plugin's result, and so the user as the decode's error naming the
// file.
#pragma once

namespace pixmerle {

// Registers the decoder with libheif, once per process (later calls do nothing); call it
// before libheif decodes. Safe from any thread.
void register_quiet_av1_decoder();

}  // namespace pixmerle
