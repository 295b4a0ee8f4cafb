// The ordinary error kind of the whole program: a failure the user is told about.
// Handlers catch this type and nothing else; its message is UTF-8 text for the user.
#pragma once

#include <new>
#include <stdexcept>
#include <string>

#include "base/user_text.h"

namespace pixmerle {

class Error : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The message an allocation failure becomes.
inline constexpr const char* kOutOfResources = "Out of system resources";

// Put in front of an ordinary error's message by the error boxes, by the writers whose
// failures are wrapped and by the command line.
inline constexpr UserText kErrorPrefix = N_("错误：");

// Runs `work` and returns what it returns; a failed allocation comes out as
// Error(kOutOfResources), so handlers that catch ordinary errors only still see it.
template <class Work>
decltype(auto) allocation_failure_as_error(Work&& work) {
    try {
        return work();
    } catch (const std::bad_alloc&) {
        throw Error(kOutOfResources);
    }
}

}  // namespace pixmerle
