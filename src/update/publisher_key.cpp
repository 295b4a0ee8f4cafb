/*
 * Parses the build's key setting and returns parse_public_key's result unchanged.
 */
#include "update/publisher_key.h"

namespace pixmerle::update {

std::optional<PublicKey> build_publisher_key() {
    return parse_public_key(PIXMERLE_UPDATE_PUBLIC_KEY);
}

}  // namespace pixmerle::update
