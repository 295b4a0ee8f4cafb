// The PNG, JPEG and GIF writers report every ordinary failure as a new error whose
// message starts with "错误：".
#pragma once

#include <new>
#include <string>

#include "batch/writer_texts.h"
#include "imaging/error.h"

namespace pixmerle {

// Runs `save` and returns what it returns. An Error, or a failed allocation (which becomes
// "Out of system resources"), comes out as Error("错误：" + message); other exceptions pass.
template <class Save>
decltype(auto) with_error_prefix(Save&& save) {
    try {
        try {
            return save();
        } catch (const std::bad_alloc&) {
            throw Error(kOutOfResources);
        }
    } catch (const Error& failure) {
        throw Error(std::string(writer_texts::kErrorPrefix) + failure.what());
    }
}

}  // namespace pixmerle
