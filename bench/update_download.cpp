// What the updater download costs in memory: a signed file of the largest size taken
// (255 MiB and its trailer by default) is served by a separate `python3 -m http.server`, fetched
// the way the window fetches it (HttpDownloader into the unpublished updater file) and checked
// against its key. Prints the time, the process's peak resident size (VmHWM, which counts
// the pages of the mapped file being checked) and the largest anonymous share seen
// (RssAnon sampled every 20 ms: memory the program itself holds). Not a Google Benchmark:
// one run, a few lines.
//
//   update_download [MIB]
#include <sys/wait.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/error.h"
#include "update/http_download.h"
#include "update/signing/updater_signature.h"
#include "update/updater_file.h"

using namespace pixmerle;
using namespace pixmerle::update;

namespace {

// A /proc/self/status field in KiB.
long status_kib(const char* field) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string head = std::string(field) + ":";
    while (std::getline(status, line))
        if (line.starts_with(head)) return std::stol(line.substr(head.size()));
    return -1;
}

// Writes `mib` MiB of noise and its trailer to `path` in a child process, so the payload
// held for signing never counts in this process's peak.
PublicKey write_signed_file(const std::string& path, int mib) {
    const KeyPair pair = generate_key_pair();
    const pid_t child = fork();
    if (child == 0) {
        std::vector<unsigned char> payload(static_cast<std::size_t>(mib) << 20);
        std::mt19937 noise(7);
        std::ranges::generate(payload, [&] { return static_cast<unsigned char>(noise()); });
        const std::vector<unsigned char> trailer = make_trailer(payload, pair.secret_key);
        std::ofstream out(path, std::ios::binary);
        out.write(reinterpret_cast<const char*>(payload.data()),
                  static_cast<std::streamsize>(payload.size()));
        out.write(reinterpret_cast<const char*>(trailer.data()),
                  static_cast<std::streamsize>(trailer.size()));
        out.close();  // _exit runs no destructor
        _exit(out ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) throw Error("cannot write " + path);
    return pair.public_key;
}

bool server_listens(quint16 port) {
    QTcpSocket probe;
    probe.connectToHost(QStringLiteral("127.0.0.1"), port);
    return probe.waitForConnected(200);
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int mib = argc > 1 ? std::atoi(argv[1]) : 255;
    QTemporaryDir served;
    QTemporaryDir app_folder;
    const PublicKey key = write_signed_file(served.filePath("u.bin").toStdString(), mib);

    constexpr quint16 kPort = 47613;
    QProcess server;
    server.start(QStringLiteral("python3"), {"-m", "http.server", "--bind", "127.0.0.1",
                                             "--directory", served.path(), QString::number(kPort)});
    for (int tries = 0; tries < 100 && !server_listens(kPort); ++tries) QThread::msleep(50);

    long anon_peak_kib = status_kib("RssAnon");
    QTimer sampler;
    QObject::connect(&sampler, &QTimer::timeout,
                     [&] { anon_peak_kib = std::max(anon_peak_kib, status_kib("RssAnon")); });
    sampler.start(20);
    const long anon_before_kib = anon_peak_kib;

    QElapsedTimer clock;
    clock.start();
    bool signed_ok = false;
    try {
        HttpDownloader downloader;
        const std::filesystem::path file = updater_path(app_folder.path().toStdString());
        UnpublishedUpdater updater(file);
        downloader.get(QUrl(QStringLiteral("http://127.0.0.1:%1/u.bin").arg(kPort)),
                       qint64{256} << 20, [&](QByteArrayView part) { updater.append(part); });
        signed_ok = updater.is_signed_by(key);
        anon_peak_kib = std::max(anon_peak_kib, status_kib("RssAnon"));
    } catch (const Error& error) {
        std::fprintf(stderr, "download failed: %s\n", error.what());
    }
    const qint64 ms = clock.elapsed();
    server.kill();
    server.waitForFinished();

    std::printf("body %d MiB, signature %s, %lld ms\n", mib, signed_ok ? "valid" : "INVALID",
                static_cast<long long>(ms));
    std::printf("peak resident (VmHWM)          %6ld MiB\n", status_kib("VmHWM") / 1024);
    std::printf("anonymous before / peak seen   %6ld / %ld MiB\n", anon_before_kib / 1024,
                anon_peak_kib / 1024);
    return signed_ok ? 0 : 1;
}
