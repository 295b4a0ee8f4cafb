// Sets or removes one environment variable for the life of a test, then restores it.
#pragma once

#include <stdlib.h>

#include <optional>
#include <string>
#include <utility>

namespace pixmerle::testing {

class EnvironmentOverride {
  public:
    // `value` nullopt removes the variable.
    EnvironmentOverride(std::string name, const std::optional<std::string>& value)
        : name_(std::move(name)) {
        if (const char* old = ::getenv(name_.c_str())) old_value_ = old;
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    ~EnvironmentOverride() {
        if (old_value_) {
            ::setenv(name_.c_str(), old_value_->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }
    EnvironmentOverride(const EnvironmentOverride&) = delete;
    EnvironmentOverride& operator=(const EnvironmentOverride&) = delete;

  private:
    std::string name_;
    std::optional<std::string> old_value_;
};

// LC_ALL, LC_MESSAGES and LANGUAGE removed for the life of a test, so LANG alone (set by
// the test) chooses the program's language.
struct LangAlone {
    EnvironmentOverride all{"LC_ALL", std::nullopt};
    EnvironmentOverride messages{"LC_MESSAGES", std::nullopt};
    EnvironmentOverride language{"LANGUAGE", std::nullopt};
};

}  // namespace pixmerle::testing
