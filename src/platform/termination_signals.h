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

// What the process says as it ends on such a signal: called on the thread that received
// it, after the unpublished files are removed and before the process ends, with the
// signal's number; nullptr says nothing. For a program to say what its run did so far.
void say_on_termination(void (*last_word)(int signal));

// For the thread that would end the process otherwise (with a summary and its own status):
// once end_cleanly_on_termination_signals() has received a signal, never returns, so the
// process ends as that signal says and nothing the stop made of the run is said as a
// failure. Returns at once while no signal has come.
void wait_for_termination_in_progress();

// For a program that ends from its own event loop (the window): SIGINT, SIGTERM and SIGHUP
// each write their number as one byte to a pipe and change nothing else; the returned read
// end (non-blocking, close-on-exec) is for the loop to watch, which then removes the
// unpublished files and ends as its rules allow. After the first such signal they take
// their default action again, so a second one ends the process at once. Call once; throws
// std::system_error when the pipe or the handlers cannot be set up.
int termination_signal_pipe();

// One byte read from termination_signal_pipe()'s read end: the signal's number, or 0 when
// nothing is there.
int read_termination_signal(int pipe_read_end);

}  // namespace pixmerle
