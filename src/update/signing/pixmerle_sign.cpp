// pixmerle-sign: the publisher's tool for updater signatures.
//   pixmerle-sign keygen SECRET_KEY_FILE   writes a new key pair's secret half (hex, owner
//                                          read/write only, never over an existing file)
//                                          and prints the public half for the build setting
//   pixmerle-sign sign SECRET_KEY_FILE UPDATER   appends the signature trailer in place
// Exit 0 on success, 1 on failure, 2 for bad arguments.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "base/error.h"
#include "update/signing/updater_signature.h"

namespace fs = std::filesystem;
using pixmerle::Error;
namespace update = pixmerle::update;

namespace {

std::vector<unsigned char> read_file(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) throw Error("cannot open " + path.string());
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    if (in.bad()) throw Error("cannot read " + path.string());
    return bytes;
}

void write_secret_key(const fs::path& path, const update::SecretKey& key) {
    // "x": exclusive creation, so an existing key is never overwritten; the permissions are
    // narrowed before the key is written.
    const std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "wx"),
                                                               &std::fclose);
    if (!file) throw Error("cannot create " + path.string() + " (does it exist already?)");
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write,
                    fs::perm_options::replace);
    const std::string text = update::to_hex(key) + "\n";
    if (std::fwrite(text.data(), 1, text.size(), file.get()) != text.size() ||
        std::fflush(file.get()) != 0)
        throw Error("cannot write " + path.string());
}

void keygen(const fs::path& secret_key_path) {
    const update::KeyPair pair = update::generate_key_pair();
    write_secret_key(secret_key_path, pair.secret_key);
    std::cout << update::to_hex(pair.public_key) << '\n';
}

void sign(const fs::path& secret_key_path, const fs::path& updater) {
    const std::vector<unsigned char> key_text = read_file(secret_key_path);
    const update::SecretKey key = update::parse_secret_key(
        std::string_view(reinterpret_cast<const char*>(key_text.data()), key_text.size()));
    std::vector<unsigned char> bytes = read_file(updater);
    if (update::is_signed_by(bytes, update::public_half(key)))
        throw Error(updater.string() + " is signed already");
    const std::vector<unsigned char> trailer = update::make_trailer(bytes, key);
    bytes.insert(bytes.end(), trailer.begin(), trailer.end());

    // Written beside the file and renamed over it, so a failure leaves the original intact.
    const fs::path temporary = updater.string() + ".signing";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        if (!out) {
            std::error_code ignored;
            fs::remove(temporary, ignored);
            throw Error("cannot write " + temporary.string());
        }
    }
    fs::permissions(temporary, fs::status(updater).permissions(), fs::perm_options::replace);
    fs::rename(temporary, updater);
}

int usage() {
    std::cerr << "usage: pixmerle-sign keygen SECRET_KEY_FILE\n"
                 "       pixmerle-sign sign SECRET_KEY_FILE UPDATER\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    try {
        if (args.size() == 2 && args[0] == "keygen") {
            keygen(args[1]);
        } else if (args.size() == 3 && args[0] == "sign") {
            sign(args[1], args[2]);
        } else {
            return usage();
        }
    } catch (const Error& error) {
        std::cerr << "pixmerle-sign: " << error.what() << '\n';
        return 1;
    } catch (const fs::filesystem_error& error) {
        std::cerr << "pixmerle-sign: " << error.what() << '\n';
        return 1;
    }
    return 0;
}
