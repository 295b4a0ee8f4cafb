/*
 * Turns the PIXMERLE_SYSTEM_PACKAGE build value into a bool; any nonzero value is true.
 */
#include "update/system_package.h"

namespace pixmerle::update {

bool built_for_system_package() { return PIXMERLE_SYSTEM_PACKAGE != 0; }

}  // namespace pixmerle::update
