#include "codecs/gif/octree_palette.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace pixmerle {
namespace {

constexpr int kDepth = 6;
constexpr int kLeafKeyBits = 3 * kDepth;

// The leaf key interleaves the channels' top bits, most significant first, so a node's
// parent key is its key shifted right by 3.
struct KeyTables {
    std::array<std::uint32_t, 256> r{}, g{}, b{};
};

constexpr KeyTables make_key_tables() {
    KeyTables tables;
    for (std::uint32_t value = 0; value < 256; ++value) {
        std::uint32_t spread = 0;
        for (int level = 1; level <= kDepth; ++level) {
            const std::uint32_t bit = (value >> (8 - level)) & 1u;
            spread |= bit << (3 * (kDepth - level));
        }
        tables.r[value] = spread << 2;
        tables.g[value] = spread << 1;
        tables.b[value] = spread;
    }
    return tables;
}

constexpr KeyTables kKeyTables = make_key_tables();

struct Node {
    std::uint32_t key = 0;
    std::uint64_t count = 0;
    std::uint64_t r = 0, g = 0, b = 0;

    void absorb(const Node& other) {
        count += other.count;
        r += other.r;
        g += other.g;
        b += other.b;
    }
};

std::uint32_t leaf_key(const std::uint8_t* pixel) {
    return kKeyTables.r[pixel[2]] | kKeyTables.g[pixel[1]] | kKeyTables.b[pixel[0]];
}

// Without `only_shown` every pixel counts (the fourth byte ignored); with it, only those
// the GIF shows (is_shown_in_gif).
template <bool only_shown>
bool counted(const std::uint8_t* pixel) {
    if constexpr (only_shown) {
        return is_shown_in_gif(pixel[3]);
    } else {
        return true;
    }
}

constexpr std::size_t kMaxColours = 256;

// Below this many pixels, sorting them is cheaper than clearing a bin for every leaf.
constexpr std::size_t kFewPixels = std::size_t{1} << 14;

// The same leaves as gather_leaves, from the pixels sorted by key.
template <bool only_shown>
std::vector<Node> gather_few_leaves(std::span<const std::uint8_t> bgrx) {
    std::vector<Node> pixels;
    pixels.reserve(bgrx.size() / 4);
    for (std::size_t at = 0; at + 4 <= bgrx.size(); at += 4) {
        const std::uint8_t* pixel = bgrx.data() + at;
        if (!counted<only_shown>(pixel)) continue;
        pixels.push_back({leaf_key(pixel), 1, pixel[2], pixel[1], pixel[0]});
    }
    std::sort(pixels.begin(), pixels.end(),
              [](const Node& a, const Node& b) { return a.key < b.key; });
    std::vector<Node> leaves;
    for (const Node& pixel : pixels) {
        if (leaves.empty() || leaves.back().key != pixel.key) {
            leaves.push_back(pixel);
        } else {
            leaves.back().absorb(pixel);
        }
    }
    return leaves;
}

// Every leaf that holds pixels, sorted by key.
template <bool only_shown>
std::vector<Node> gather_leaves(std::span<const std::uint8_t> bgrx) {
    if (bgrx.size() / 4 < kFewPixels) return gather_few_leaves<only_shown>(bgrx);
    std::vector<Node> bins(std::size_t{1} << kLeafKeyBits);
    for (std::size_t at = 0; at + 4 <= bgrx.size(); at += 4) {
        const std::uint8_t* pixel = bgrx.data() + at;
        if (!counted<only_shown>(pixel)) continue;
        Node& bin = bins[leaf_key(pixel)];
        ++bin.count;
        bin.r += pixel[2];
        bin.g += pixel[1];
        bin.b += pixel[0];
    }
    std::vector<Node> leaves;
    for (std::uint32_t key = 0; key < bins.size(); ++key) {
        if (bins[key].count == 0) continue;
        bins[key].key = key;
        leaves.push_back(bins[key]);
    }
    return leaves;
}

struct Family {
    std::size_t first = 0;  // index of its first leaf; the leaves of a family are adjacent
    std::size_t size = 0;
    std::uint64_t count = 0;
};

// `leaves` all sit on one level, sorted by key: their families by parent.
std::vector<Family> families_of(const std::vector<Node>& leaves) {
    std::vector<Family> families;
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        if (families.empty() || (leaves[families.back().first].key >> 3) != (leaves[i].key >> 3))
            families.push_back({i, 0, 0});
        ++families.back().size;
        families.back().count += leaves[i].count;
    }
    return families;
}

// Folds families into their parents: the whole level when even that leaves more than
// `max_leaves` leaves (the result then sits one level up, still sorted by key), otherwise
// only the sparsest families, until `max_leaves` leaves remain.
std::vector<Node> reduce_level(const std::vector<Node>& leaves, std::size_t max_leaves) {
    const std::vector<Family> families = families_of(leaves);
    const bool fold_all = families.size() > max_leaves;
    std::vector<bool> folded(families.size(), fold_all);
    if (!fold_all) {
        std::vector<std::size_t> order(families.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return families[a].count < families[b].count;
        });
        std::size_t remaining = leaves.size();
        for (std::size_t i = 0; remaining > max_leaves; ++i) {
            folded[order[i]] = true;
            remaining -= families[order[i]].size - 1;
        }
    }

    std::vector<Node> reduced;
    for (std::size_t f = 0; f < families.size(); ++f) {
        const Family& family = families[f];
        if (!folded[f]) {
            reduced.insert(
                reduced.end(), leaves.begin() + static_cast<std::ptrdiff_t>(family.first),
                leaves.begin() + static_cast<std::ptrdiff_t>(family.first + family.size));
            continue;
        }
        Node parent;
        parent.key = leaves[family.first].key >> 3;
        for (std::size_t i = family.first; i < family.first + family.size; ++i)
            parent.absorb(leaves[i]);
        reduced.push_back(parent);
    }
    return reduced;
}

std::uint8_t mean(std::uint64_t sum, std::uint64_t count) {
    return static_cast<std::uint8_t>((sum + count / 2) / count);
}

// The leaves reduced to at most `max_colours`, as a palette.
LeafPalette palette_of(std::vector<Node> leaves, std::size_t max_colours) {
    while (leaves.size() > max_colours) leaves = reduce_level(leaves, max_colours);

    LeafPalette palette;
    palette.used = static_cast<int>(leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const Node& leaf = leaves[i];
        palette.colours[i] = {mean(leaf.r, leaf.count), mean(leaf.g, leaf.count),
                              mean(leaf.b, leaf.count)};
    }
    return palette;
}

}  // namespace

LeafPalette octree_palette(const Raster& raster, bool keep_transparent_slot) {
    // The rows are contiguous: one run of pixels.
    const std::span<const std::uint8_t> bgrx{
        raster.data(), raster.stride() * static_cast<std::size_t>(raster.height())};
    if (!keep_transparent_slot) return palette_of(gather_leaves<false>(bgrx), kMaxColours);
    // The nearest-colour search also looks at the black entry after the leaves, so two
    // entries stay out of the leaves' reach for the transparent one to be the last.
    return palette_of(gather_leaves<true>(bgrx), kMaxColours - 2);
}

LeafPalette octree_palette(std::span<const std::uint8_t> bgrx, std::size_t max_colours,
                           bool only_shown) {
    return palette_of(only_shown ? gather_leaves<true>(bgrx) : gather_leaves<false>(bgrx),
                      max_colours);
}

}  // namespace pixmerle
