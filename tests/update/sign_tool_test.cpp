// The publisher's signing tool as a black box: key files, trailers, refusals, exit codes.
#include <gtest/gtest.h>

#include <QProcess>
#include <QTemporaryDir>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "update/signing/updater_signature.h"

namespace pixmerle::update {
namespace {

namespace fs = std::filesystem;

struct ToolRun {
    int exit_code;
    std::string out;
};

// Runs the tool built at PIXMERLE_SIGN_TOOL; a timeout fails the test but still returns whatever
// exit code and output there are.
ToolRun run_tool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(PIXMERLE_SIGN_TOOL), arguments);
    EXPECT_TRUE(tool.waitForFinished(30000));
    return {tool.exitCode(), tool.readAllStandardOutput().toStdString()};
}

std::vector<unsigned char> read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class SignTool : public ::testing::Test {
  protected:
    QString path(const char* name) const { return folder.filePath(name); }
    QTemporaryDir folder;
};

TEST_F(SignTool, KeyPairSignsAnUpdaterThatThePrintedKeyVerifies) {
    const ToolRun keygen = run_tool({"keygen", path("secret.hex")});
    ASSERT_EQ(keygen.exit_code, 0);
    // The public key is the first line of keygen's standard output.
    const auto public_key = parse_public_key(keygen.out.substr(0, keygen.out.find('\n')));
    ASSERT_TRUE(public_key.has_value()) << keygen.out;
    // The secret key file must be readable and writable by its owner only.
    EXPECT_EQ(fs::status(path("secret.hex").toStdString()).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);

    const std::vector<unsigned char> payload = {'#', '!', '/', 'b', 'i', 'n', '/', 's', 'h', '\n'};
    const fs::path updater = path("updater").toStdString();
    std::ofstream(updater, std::ios::binary)
        .write(reinterpret_cast<const char*>(payload.data()),
               static_cast<std::streamsize>(payload.size()));
    // Marked executable so the check below shows signing keeps the file's mode.
    fs::permissions(updater, fs::perms(0755));

    ASSERT_EQ(run_tool({"sign", path("secret.hex"), path("updater")}).exit_code, 0);
    const std::vector<unsigned char> file = read_bytes(updater);
    // Signing appends exactly one trailer of kTrailerBytes after the untouched payload.
    ASSERT_EQ(file.size(), payload.size() + kTrailerBytes);
    EXPECT_TRUE(std::equal(payload.begin(), payload.end(), file.begin()));
    EXPECT_TRUE(is_signed_by(file, *public_key));
    EXPECT_EQ(fs::status(updater).permissions() & fs::perms::all, fs::perms(0755));

    // Signing twice would only bury the first trailer; the file stays as it is.
    EXPECT_EQ(run_tool({"sign", path("secret.hex"), path("updater")}).exit_code, 1);
    EXPECT_EQ(read_bytes(updater), file);
}

TEST_F(SignTool, RefusesToOverwriteKeysAndToUseBadOnes) {
    ASSERT_EQ(run_tool({"keygen", path("secret.hex")}).exit_code, 0);
    const std::vector<unsigned char> key = read_bytes(path("secret.hex").toStdString());
    // A second keygen onto an existing file is refused with 1 and leaves the first key's bytes as
    // they were.
    EXPECT_EQ(run_tool({"keygen", path("secret.hex")}).exit_code, 1);
    EXPECT_EQ(read_bytes(path("secret.hex").toStdString()), key);

    std::ofstream(path("bad.hex").toStdString()) << "not a key\n";
    std::ofstream(path("updater").toStdString()) << "payload";
    EXPECT_EQ(run_tool({"sign", path("bad.hex"), path("updater")}).exit_code, 1);
    EXPECT_EQ(run_tool({"sign", path("secret.hex"), path("missing")}).exit_code, 1);
    // Still 7 bytes, the length of "payload": a bad key or a missing target leaves the updater
    // unsigned and unchanged.
    EXPECT_EQ(read_bytes(path("updater").toStdString()).size(), 7u);

    // Wrong argument counts exit with 2, distinct from the refusals' 1.
    EXPECT_EQ(run_tool({}).exit_code, 2);
    EXPECT_EQ(run_tool({"sign", path("secret.hex")}).exit_code, 2);
}

}  // namespace
}  // namespace pixmerle::update
