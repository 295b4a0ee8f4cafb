#include "codecs/gif/octree_palette.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace pixmerle {
namespace {

constexpr int kDepth = 6;
constexpr int kLeafKeyBits = 3 * kDepth;
constexpr std::size_t kMaxLeaves = 256;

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

// Without `skip_transparent` every pixel counts (the fourth byte ignored); with it, only
// those the GIF shows (is_shown_in_gif).
template <bool skip_transparent>
std::vector<Node> gather_leaves(const Raster& raster) {
    std::vector<Node> bins(std::size_t{1} << kLeafKeyBits);
    for (int y = 0; y < raster.height(); ++y) {
        const std::uint8_t* pixel = raster.row(y);
        for (int x = 0; x < raster.width(); ++x, pixel += 4) {
            if constexpr (skip_transparent) {
                if (!is_shown_in_gif(pixel[3])) continue;
            }
            Node& bin =
                bins[kKeyTables.r[pixel[2]] | kKeyTables.g[pixel[1]] | kKeyTables.b[pixel[0]]];
            ++bin.count;
            bin.r += pixel[2];
            bin.g += pixel[1];
            bin.b += pixel[0];
        }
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
// kMaxLeaves leaves (the result then sits one level up, still sorted by key), otherwise
// only the sparsest families, until kMaxLeaves leaves remain.
std::vector<Node> reduce_level(const std::vector<Node>& leaves) {
    const std::vector<Family> families = families_of(leaves);
    const bool fold_all = families.size() > kMaxLeaves;
    std::vector<bool> folded(families.size(), fold_all);
    if (!fold_all) {
        std::vector<std::size_t> order(families.size());
        std::iota(order.begin(), order.end(), 0);
        std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
            return families[a].count < families[b].count;
        });
        std::size_t remaining = leaves.size();
        for (std::size_t i = 0; remaining > kMaxLeaves; ++i) {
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

}  // namespace

LeafPalette octree_palette(const Raster& raster, bool keep_transparent_slot) {
    std::vector<Node> leaves =
        keep_transparent_slot ? gather_leaves<true>(raster) : gather_leaves<false>(raster);
    // The nearest-colour search also looks at the black entry after the leaves, so two
    // entries stay out of the leaves' reach for the transparent one to be the last.
    const std::size_t most = keep_transparent_slot ? kMaxLeaves - 2 : kMaxLeaves;
    while (leaves.size() > most) leaves = reduce_level(leaves);

    LeafPalette palette;
    palette.used = static_cast<int>(leaves.size());
    for (std::size_t i = 0; i < leaves.size(); ++i) {
        const Node& leaf = leaves[i];
        palette.colours[i] = {mean(leaf.r, leaf.count), mean(leaf.g, leaf.count),
                              mean(leaf.b, leaf.count)};
    }
    return palette;
}

}  // namespace pixmerle
