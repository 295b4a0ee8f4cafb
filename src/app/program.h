// The program after main(): one copy per user session, then the data module, the main
// window and the event loop. Every message box goes to `sink`.
//
// The arguments after the program's name are files to put in the list (what a file
// manager's "Open with" passes), nothing else: Qt never sees them, so its own options
// ("-style", "-reverse", "-platform", ...) change nothing. A second start with files hands
// them to the running copy's window, which comes to the front; a second start without
// files, or one whose hand-over fails, shows the "already running" notice and ends.
#pragma once

#include "common/messages.h"

namespace pixmerle::app {

int run_program(int argc, char** argv, MessageSink& sink);

}  // namespace pixmerle::app
