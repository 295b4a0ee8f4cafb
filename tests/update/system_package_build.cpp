// This program is built with the system package option on.
#include <gtest/gtest.h>

#include "update/update_agent.h"

namespace pixmerle::update {
namespace {

TEST(SystemPackageBuild, TakesNoUpdateNotices) {
    EXPECT_TRUE(program_update_settings("/usr/bin").ignore_notices);
}

}  // namespace
}  // namespace pixmerle::update
