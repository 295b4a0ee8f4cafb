/*
 * Builds libjpeg's standard error manager with its exit and message hooks replaced, and leaves
 * libjpeg through the trap's jmp_buf.
 */
#include "codecs/jpeg/jpeg_error_trap.h"

namespace pixmerle {
namespace {

void silent(j_common_ptr) {}
void silent_message(j_common_ptr, int) {}

}  // namespace

jpeg_error_mgr* install_error_trap(JpegErrorTrap& trap, void (*on_error)(j_common_ptr),
                                   void (*on_message)(j_common_ptr, int)) {
    jpeg_error_mgr* manager = jpeg_std_error(&trap.manager);
    manager->error_exit = on_error;
    manager->emit_message = on_message != nullptr ? on_message : silent_message;
    manager->output_message = silent;
    return manager;
}

// Valid because the manager is the trap's first member, so libjpeg's err pointer is the trap's own
// address.
JpegErrorTrap& trap_of(j_common_ptr cinfo) { return *reinterpret_cast<JpegErrorTrap*>(cinfo->err); }

void leave_trap(j_common_ptr cinfo) { std::longjmp(trap_of(cinfo).jump, 1); }

void jump_with_message(j_common_ptr cinfo, const char* message) {
    JpegErrorTrap& trap = trap_of(cinfo);
    // snprintf bounds the copy to the buffer and terminates it, cutting a longer message.
    std::snprintf(trap.message, sizeof trap.message, "%s", message);
    std::longjmp(trap.jump, 1);
}

}  // namespace pixmerle
