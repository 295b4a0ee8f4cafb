/*
 * Builds and checks the signed-file trailer with libsodium's Ed25519. Keys are parsed from hex or
 * generated. make_trailer signs a payload and adds the magic after the signature. is_signed_by
 * splits a file back into payload, signature and magic, then verifies. The routines that sign,
 * verify or generate start libsodium first.
 */
#include "update/signing/updater_signature.h"

#include <sodium.h>

#include <algorithm>

#include "base/error.h"

namespace pixmerle::update {
namespace {

void start_sodium() {
    // sodium_init is idempotent and thread-safe; 1 means it had already run.
    if (sodium_init() < 0) throw Error("libsodium cannot start");
}

// Decodes exactly out.size() bytes of hex; false on any other length or a non-hex digit.
bool decode_hex(std::string_view hex, std::span<unsigned char> out) {
    // The length is checked first, so text of the wrong size fails even when every digit is valid;
    // 32 bytes need exactly 64 digits.
    if (hex.size() != out.size() * 2) return false;
    std::size_t decoded = 0;
    return sodium_hex2bin(out.data(), out.size(), hex.data(), hex.size(), nullptr, &decoded,
                          nullptr) == 0 &&
           decoded == out.size();
}

// Strips spaces, tabs, CR and LF at both ends: " ab\n" gives first 1 and last 2, so substr(1, 2)
// is "ab". All-blank text gives an empty view, which then fails decoding.
std::string_view trim_blanks(std::string_view text) {
    const auto first = text.find_first_not_of(" \t\r\n");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t\r\n");
    return text.substr(first, last - first + 1);
}

}  // namespace

std::string to_hex(std::span<const unsigned char> bytes) {
    // Leaves room for two digits per byte plus the terminator sodium_bin2hex writes: 32 bytes give
    // 65 chars, and pop_back leaves the 64 digits.
    std::string hex(bytes.size() * 2 + 1, '\0');
    sodium_bin2hex(hex.data(), hex.size(), bytes.data(), bytes.size());
    hex.pop_back();
    return hex;
}

std::optional<PublicKey> parse_public_key(std::string_view hex) {
    PublicKey key{};
    if (!decode_hex(hex, key)) return std::nullopt;
    return key;
}

SecretKey parse_secret_key(std::string_view hex) {
    SecretKey key{};
    // Only the secret key is trimmed, so a key file with a trailing newline still parses; a public
    // key must be exact.
    if (!decode_hex(trim_blanks(hex), key))
        throw Error("malformed secret key: expected 128 hex digits");
    return key;
}

KeyPair generate_key_pair() {
    start_sodium();
    KeyPair pair{};
    crypto_sign_keypair(pair.public_key.data(), pair.secret_key.data());
    return pair;
}

PublicKey public_half(const SecretKey& key) {
    PublicKey public_key{};
    crypto_sign_ed25519_sk_to_pk(public_key.data(), key.data());
    return public_key;
}

bool is_signed_by(std::span<const unsigned char> file, const PublicKey& key) {
    if (file.size() < kTrailerBytes) return false;
    // With the 72-byte trailer, a 100-byte file splits into payload bytes 0..27, signature bytes
    // 28..91 and magic bytes 92..99.
    const auto payload = file.first(file.size() - kTrailerBytes);
    const auto signature = file.subspan(payload.size(), crypto_sign_BYTES);
    const auto magic = file.last(kTrailerMagic.size());
    // The magic is compared before libsodium starts, so a file without it never reaches
    // verification.
    if (!std::ranges::equal(magic, kTrailerMagic)) return false;
    start_sodium();
    return crypto_sign_verify_detached(signature.data(), payload.data(), payload.size(),
                                       key.data()) == 0;
}

std::vector<unsigned char> make_trailer(std::span<const unsigned char> payload,
                                        const SecretKey& key) {
    // Keeps the header's 64 in step with libsodium's signature size, so the signature and the
    // magic fill the trailer exactly.
    static_assert(kTrailerBytes == crypto_sign_BYTES + kTrailerMagic.size());
    start_sodium();
    std::vector<unsigned char> trailer(kTrailerBytes);
    crypto_sign_detached(trailer.data(), nullptr, payload.data(), payload.size(), key.data());
    std::ranges::copy(kTrailerMagic, trailer.begin() + crypto_sign_BYTES);
    return trailer;
}

}  // namespace pixmerle::update
