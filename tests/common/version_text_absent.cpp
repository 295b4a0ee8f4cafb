// This program is built without the version record.
#include "common/version_text.h"

#include <gtest/gtest.h>

namespace pixmerle {
namespace {

TEST(VersionText, AProgramWithoutTheRecordHasAnEmptyVersion) { EXPECT_EQ(GetMajorVersion(), ""); }

}  // namespace
}  // namespace pixmerle
