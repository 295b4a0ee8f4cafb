// This program is built without the version record.
#include <gtest/gtest.h>

#include "common/version_text.h"

namespace pixmerle {
namespace {

TEST(VersionText, AProgramWithoutTheRecordHasAnEmptyVersion) { EXPECT_EQ(GetMajorVersion(), ""); }

}  // namespace
}  // namespace pixmerle
