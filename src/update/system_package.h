// Whether this build was made for a system package (the PIXMERLE_SYSTEM_PACKAGE build
// option). The package manager then updates the program: it takes no update notices and
// so never downloads an updater into its folder.
#pragma once

namespace pixmerle::update {

bool built_for_system_package();

}  // namespace pixmerle::update
