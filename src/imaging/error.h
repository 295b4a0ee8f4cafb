// The ordinary error kind of the whole program: a failure the user is told about.
// Handlers catch this type and nothing else; its message is UTF-8 text for the user.
#pragma once

#include <stdexcept>
#include <string>

namespace pixmerle {

class Error : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The message an allocation failure becomes.
inline constexpr const char* kOutOfResources = "Out of system resources";

}  // namespace pixmerle
