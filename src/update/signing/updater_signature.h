// The trailer that proves an updater file comes from the publisher: the file's payload,
// then the 64-byte Ed25519 signature of every payload byte, then the 8 bytes
// "PXSIG1\0\0". Plain C++ over libsodium so the signing tool and the window share it.
#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace pixmerle::update {

using PublicKey = std::array<unsigned char, 32>;
using SecretKey = std::array<unsigned char, 64>;

struct KeyPair {
    PublicKey public_key;
    SecretKey secret_key;
};

// Magic that ends every signed file.
inline constexpr std::array<unsigned char, 8> kTrailerMagic = {'P', 'X', 'S', 'I', 'G', '1', 0, 0};
// Signature plus magic.
inline constexpr std::size_t kTrailerBytes = 64 + kTrailerMagic.size();

// Lower-case hex of `bytes`.
std::string to_hex(std::span<const unsigned char> bytes);

// The key written as 64 hex digits (either case). Empty, short, long or non-hex text
// gives nullopt, so a build without a usable key refuses every update.
std::optional<PublicKey> parse_public_key(std::string_view hex);
// The secret key as 128 hex digits, as the signing tool stores it; blanks around it are
// ignored. Throws Error when it is malformed.
SecretKey parse_secret_key(std::string_view hex);

// A fresh key pair. Throws Error when libsodium cannot start.
KeyPair generate_key_pair();
// The public half of a secret key.
PublicKey public_half(const SecretKey& key);

// True when `file` ends with a trailer whose signature over everything before it checks
// out against `key`. Files too short to hold a trailer, or with another magic, are false.
bool is_signed_by(std::span<const unsigned char> file, const PublicKey& key);

// The trailer to append to `payload` so that is_signed_by(payload + trailer) holds for
// the public half of `key`. Throws Error when libsodium cannot start.
std::vector<unsigned char> make_trailer(std::span<const unsigned char> payload,
                                        const SecretKey& key);

}  // namespace pixmerle::update
