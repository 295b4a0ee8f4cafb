/*
 * Sets Exiv2 up once and routes its log into per-thread watches. ready_exiv2 installs the log
 * handler and starts the XMP toolkit with a mutex callback. Each Exiv2ErrorWatch links its flag in
 * front of the thread's current one, and note_logged sets the innermost flag.
 */
#include "codecs/metadata/exiv2_session.h"

#include <exiv2/error.hpp>
#include <exiv2/xmp_exiv2.hpp>
#include <mutex>

namespace pixmerle {
namespace {

std::mutex xmp_toolkit_lock;

void lock_xmp_toolkit(void*, bool lock) {
    if (lock)
        xmp_toolkit_lock.lock();
    else
        xmp_toolkit_lock.unlock();
}

// The innermost watch of this thread, or null.
thread_local bool* watched_errors = nullptr;

void note_logged(int level, const char*) {
    // Messages below error level are ignored; with no watch on the thread, an error is dropped.
    if (level >= Exiv2::LogMsg::error && watched_errors != nullptr) *watched_errors = true;
}

}  // namespace

// The constructor saves the outer watch and the destructor restores it, so nested watches must end
// in reverse order.
Exiv2ErrorWatch::Exiv2ErrorWatch() : outer_(watched_errors) { watched_errors = &logged_; }

Exiv2ErrorWatch::~Exiv2ErrorWatch() { watched_errors = outer_; }

bool Exiv2ErrorWatch::logged_error() const { return logged_; }

void ready_exiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::error);
        Exiv2::LogMsg::setHandler(note_logged);
        Exiv2::XmpParser::initialize(lock_xmp_toolkit, nullptr);
    });
}

}  // namespace pixmerle
