// The form in which most writers' errors reach the user: the writer's own message behind
// kErrorPrefix, a failed allocation first made the ordinary Error(kOutOfResources). (The
// BMP writer's errors have always come out as they are.)
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "base/error.h"
#include "codecs/animation.h"

namespace pixmerle {

template <class Save>
decltype(auto) with_error_prefix(Save&& save) {
    try {
        return allocation_failure_as_error(std::forward<Save>(save));
    } catch (const Error& failure) {
        throw Error(std::string(kErrorPrefix) + failure.what());
    }
}

// The same for an animation: `start`'s errors and those of every call of the writer it
// gives.
std::unique_ptr<AnimationWriter> with_error_prefix(
    const std::function<std::unique_ptr<AnimationWriter>()>& start);

}  // namespace pixmerle
