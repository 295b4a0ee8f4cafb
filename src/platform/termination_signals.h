// Ending the process cleanly when it is told to stop (Ctrl-C, kill, a closed terminal).
#pragma once

namespace pixmerle {

// Call once, before any other thread starts: blocks SIGINT, SIGTERM and SIGHUP in the
// calling thread (threads started later inherit that) and waits for them on a thread of
// its own. On the first one, removes the hidden temporary files not yet published
// (discard_unpublished_files, file_publish.h), syncs the folders that got names
// (sync_published_folders) and ends the process at once with the
// status 128 + the signal's number: 130, 143, 129.
void end_cleanly_on_termination_signals();

}  // namespace pixmerle
