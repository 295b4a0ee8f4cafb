/*
 * Checks the updater signature module against a trailer built directly with libsodium: a detached
 * Ed25519 signature over the payload followed by an eight-byte marker. Files made by hand and by
 * make_trailer must be byte-identical, and is_signed_by must accept them only for the signing
 * key's public half. A range of damaged, truncated, extended and empty files must all fail
 * verification. Parsing of public and secret keys from hex text is tested separately, outside the
 * fixture.
 */
#include "update/signing/updater_signature.h"

#include <gtest/gtest.h>
#include <sodium.h>

#include <string>
#include <vector>

#include "base/error.h"

namespace pixmerle::update {
namespace {

using Bytes = std::vector<unsigned char>;

// The trailer built straight from libsodium, independent of the module's own signing.
Bytes signed_by_hand(Bytes payload, const SecretKey& key) {
    // The signature covers only the payload bytes; the marker is not signed.
    unsigned char signature[crypto_sign_BYTES];
    crypto_sign_detached(signature, nullptr, payload.data(), payload.size(), key.data());
    payload.insert(payload.end(), signature, signature + crypto_sign_BYTES);
    // The last two marker bytes are zero, so a trailer is crypto_sign_BYTES plus eight bytes long.
    const char magic[8] = {'P', 'X', 'S', 'I', 'G', '1', 0, 0};
    payload.insert(payload.end(), magic, magic + 8);
    return payload;
}

class UpdaterSignature : public ::testing::Test {
  protected:
    // sodium_init returns 1 when already initialized and -1 on failure, so only -1 fails the test.
    void SetUp() override { ASSERT_GE(sodium_init(), 0); }
    KeyPair publisher = generate_key_pair();
    KeyPair stranger = generate_key_pair();
    // Thirteen payload bytes, so the signature occupies bytes 13 to 76 of a signed file.
    Bytes payload = {0x7f, 'E', 'L', 'F', 1, 2, 3, 4, 5, 6, 7, 8, 9};
};

TEST_F(UpdaterSignature, HandBuiltTrailerVerifiesAndMatchesTheModulesTrailer) {
    const Bytes file = signed_by_hand(payload, publisher.secret_key);
    EXPECT_TRUE(is_signed_by(file, publisher.public_key));
    EXPECT_FALSE(is_signed_by(file, stranger.public_key));

    // Ed25519 signatures are deterministic, so both constructions give the same bytes.
    Bytes by_module = payload;
    const Bytes trailer = make_trailer(payload, publisher.secret_key);
    by_module.insert(by_module.end(), trailer.begin(), trailer.end());
    EXPECT_EQ(by_module, file);
}

TEST_F(UpdaterSignature, AnyDamageOrMissingTrailerFails) {
    const Bytes good = signed_by_hand(payload, publisher.secret_key);
    struct Case {
        const char* what;
        Bytes file;
    };
    std::vector<Case> cases;
    cases.push_back({"payload byte changed", good});
    cases.back().file[3] ^= 0x01;
    cases.push_back({"signature byte changed", good});
    // Index 23 lies inside the signature, after the 13 payload bytes.
    cases.back().file[payload.size() + 10] ^= 0x80;
    cases.push_back({"magic changed", good});
    // Three bytes from the end lies inside the eight-byte marker.
    cases.back().file[good.size() - 3] = '2';
    cases.push_back({"byte appended", good});
    cases.back().file.push_back(0);
    cases.push_back({"first byte dropped", Bytes(good.begin() + 1, good.end())});
    cases.push_back({"unsigned payload", payload});
    // Too short to even hold a trailer, so it must fail rather than be read out of bounds.
    cases.push_back({"one byte short of a trailer", Bytes(kTrailerBytes - 1, 0)});
    cases.push_back({"empty", {}});
    for (const Case& c : cases) EXPECT_FALSE(is_signed_by(c.file, publisher.public_key)) << c.what;
}

TEST_F(UpdaterSignature, EmptyPayloadCanBeSigned) {
    const Bytes file = signed_by_hand({}, publisher.secret_key);
    ASSERT_EQ(file.size(), kTrailerBytes);
    EXPECT_TRUE(is_signed_by(file, publisher.public_key));
}

TEST_F(UpdaterSignature, PublicHalfComesFromTheSecretKey) {
    EXPECT_EQ(public_half(publisher.secret_key), publisher.public_key);
}

TEST(PublisherKeyText, OnlySixtyFourHexDigitsMakeAKey) {
    const std::string hex = "00112233445566778899aabbccddeeff00112233445566778899AABBCCDDEEFF";
    const auto key = parse_public_key(hex);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ((*key)[0], 0x00);
    EXPECT_EQ((*key)[5], 0x55);
    EXPECT_EQ((*key)[31], 0xff);
    // Mixed-case input is accepted, but to_hex always writes lowercase.
    EXPECT_EQ(to_hex(*key), "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff");

    for (const std::string& bad :
         {std::string(), hex.substr(1), hex + "0", "g" + hex.substr(1), hex.substr(0, 62) + " 0"}) {
        EXPECT_FALSE(parse_public_key(bad).has_value()) << '"' << bad << '"';
    }
}

TEST(SecretKeyText, RoundTripsThroughHexAndRejectsOtherText) {
    const KeyPair pair = generate_key_pair();
    // Surrounding spaces and a newline are trimmed before parsing.
    EXPECT_EQ(parse_secret_key("  " + to_hex(pair.secret_key) + "\n"), pair.secret_key);
    // A public key's hex is not valid secret-key text and throws rather than returning an empty
    // result.
    EXPECT_THROW(parse_secret_key(to_hex(pair.public_key)), Error);
    EXPECT_THROW(parse_secret_key(""), Error);
}

}  // namespace
}  // namespace pixmerle::update
