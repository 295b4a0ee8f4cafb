// The publisher key that this build carries: the PIXMERLE_UPDATE_PUBLIC_KEY build
// setting, 64 hex digits.
#pragma once

#include <optional>

#include "update/signing/updater_signature.h"

namespace pixmerle::update {

// nullopt for a build without a key: such a build refuses every update.
std::optional<PublicKey> build_publisher_key();

}  // namespace pixmerle::update
