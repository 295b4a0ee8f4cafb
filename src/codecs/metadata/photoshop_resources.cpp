/*
 * Pulls the IIM records of an IPTC resource out of Photoshop image resources through Exiv2's
 * locator, checks what the locator points at against the given span, and builds the single 0x0404
 * resource that wraps records for writing.
 */
#include "codecs/metadata/photoshop_resources.h"

#include <exception>
#include <exiv2/jpgimage.hpp>

#include "codecs/byte_order.h"
#include "codecs/metadata/exiv2_session.h"

namespace pixmerle {

std::vector<std::uint8_t> iptc_of_resources(std::span<const std::uint8_t> resources) {
    ready_exiv2();
    const Exiv2::byte* record = nullptr;
    std::uint32_t header = 0, size = 0;
    try {
        // A nonzero result (no IPTC resource, or resources it cannot walk) and any exception from
        // Exiv2 both give an empty result, so damaged resources are never an error here.
        if (Exiv2::Photoshop::locateIptcIrb(resources.data(), static_cast<long>(resources.size()),
                                            &record, &header, &size) != 0)
            return {};
    } catch (const std::exception&) {
        return {};
    }
    // Checked here too: the records must lie within the resources.
    if (record < resources.data() || record > resources.data() + resources.size()) return {};
    // `header` is the length of the resource header before the records. For example, a record at
    // offset 10 with a 12-byte header puts the records at 22. Size is compared by subtraction so
    // that start + size cannot overflow.
    const std::size_t start = static_cast<std::size_t>(record - resources.data()) + header;
    if (start > resources.size() || size > resources.size() - start) return {};
    return {resources.begin() + static_cast<std::ptrdiff_t>(start),
            resources.begin() + static_cast<std::ptrdiff_t>(start + size)};
}

std::vector<std::uint8_t> iptc_resource(std::span<const std::uint8_t> records) {
    // "8BIM", then the id 0x0404 as two big-endian bytes, then two zero bytes for the empty name.
    std::vector<std::uint8_t> resource = {'8', 'B', 'I', 'M', 0x04, 0x04, 0, 0};
    append_be32(resource, static_cast<std::uint32_t>(records.size()));
    resource.insert(resource.end(), records.begin(), records.end());
    // The pad byte is not counted in the size field written above.
    if (records.size() % 2 != 0) resource.push_back(0);
    return resource;
}

}  // namespace pixmerle
