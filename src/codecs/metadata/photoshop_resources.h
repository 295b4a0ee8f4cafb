// IPTC-IIM records inside Photoshop image resources ("8BIM" blocks, resource 0x0404):
// how JPEG's APP13 segment and PNG's "Raw profile type iptc" text hold them.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

namespace pixmerle {

// The IIM records of the first IPTC resource among `resources`; empty when there is none
// or the resources are damaged.
std::vector<std::uint8_t> iptc_of_resources(std::span<const std::uint8_t> resources);

// The one resource that holds `records`: "8BIM", id 0x0404, an empty name, the size, the
// records padded to an even length.
std::vector<std::uint8_t> iptc_resource(std::span<const std::uint8_t> records);

}  // namespace pixmerle
