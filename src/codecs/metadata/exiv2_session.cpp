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

}  // namespace

void ready_exiv2() {
    static std::once_flag once;
    std::call_once(once, [] {
        Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
        Exiv2::XmpParser::initialize(lock_xmp_toolkit, nullptr);
    });
}

}  // namespace pixmerle
