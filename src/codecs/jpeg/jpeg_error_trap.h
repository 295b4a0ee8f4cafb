// One way out of libjpeg for both directions. libjpeg reports a fatal error by calling
// error_exit, which must not return: the trap's jumps back to the setjmp that started the
// libjpeg call, so no C++ exception ever crosses libjpeg's C frames. Every frame between
// the setjmp and the jump may hold only trivially destructible locals.
#pragma once

#include <csetjmp>
#include <cstdio>

// After <cstdio>: libjpeg's header uses size_t and FILE without including them.
#include <jpeglib.h>

namespace pixmerle {

struct JpegErrorTrap {
    jpeg_error_mgr manager;  // first, so libjpeg's pointer is also ours
    std::jmp_buf jump;
    char message[JMSG_LENGTH_MAX];  // what jump_with_message was given
};

// Makes `trap` the error manager libjpeg is given (jpeg_std_error's, with libjpeg's
// messages never printed): a fatal error calls `on_error`, which must end in a jump
// (leave_trap or jump_with_message); warnings and traces go to `on_message`, silent
// when null.
jpeg_error_mgr* install_error_trap(JpegErrorTrap& trap, void (*on_error)(j_common_ptr),
                                   void (*on_message)(j_common_ptr, int) = nullptr);

JpegErrorTrap& trap_of(j_common_ptr cinfo);

// Jumps back to the trap; libjpeg's message number stays in the manager's msg_code.
[[noreturn]] void leave_trap(j_common_ptr cinfo);

// Jumps back to the trap with `message` kept in it.
[[noreturn]] void jump_with_message(j_common_ptr cinfo, const char* message);

}  // namespace pixmerle
