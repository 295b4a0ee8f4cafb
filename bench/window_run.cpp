// The window's run measured against the command line on the same large PNGs: the longest
// stall of the window's event loop during the run, the run's wall time from the window
// and from `pixmerle-batch --jobs N` with the window's worker count, and whether both wrote
// the same bytes. Not a Google Benchmark: one run of each, printed as a few lines.
//
//   window_run PIXMERLE_BATCH [IMAGES [SIDE]]     (offscreen: QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "batch/run/batch_run.h"
#include "bench/loop_stall.h"
#include "bench/photo_source.h"
#include "common/settings_file.h"
#include "support/recording_sink.h"
#include "ui/scripted_file_dialogs.h"
#include "ui/window/main_window.h"

namespace {

namespace fs = std::filesystem;
using namespace pixmerle;

std::string bytes_of(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PIXMERLE_BATCH [IMAGES [SIDE]]\n", argv[0]);
        return 2;
    }
    const int count = argc > 2 ? std::atoi(argv[2]) : 16;
    const int side = argc > 3 ? std::atoi(argv[3]) : 4000;
    QTemporaryDir work;
    const fs::path base = work.path().toStdString();
    for (const char* folder : {"src", "window", "cli"}) fs::create_directories(base / folder);
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const fs::path file = base / "src" / ("photo" + std::to_string(i) + ".png");
        bench::write_photo_png(file, side, side * 3 / 4, static_cast<unsigned>(i));
        paths << QString::fromStdString(file.string());
    }
    const int workers = worker_count(0, static_cast<std::size_t>(count));

    RecordingSink sink;
    ui::ScriptedFileDialogs dialogs;
    dialogs.file_answers = {paths};
    TDM dm;
    dm.DataModuleCreate(base / "pixmerle");
    ui::TfrmMain window({dm, dialogs, "", [](const std::string&) {}});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::mouseClick(window.btnAdd, Qt::LeftButton);
    window.edtDir->setText(QString::fromStdString((base / "window").string()));
    window.edtWidth_1->setText("50");
    window.edtHeight_1->setText("50");

    bench::LoopStall stall;
    QTest::mouseClick(window.btnBatch, Qt::LeftButton);
    // The summary box is recorded, not shown, so the run's end is when it stops running.
    if (!QTest::qWaitFor([&] { return !window.batch_running(); }, 3600000)) {
        std::fprintf(stderr, "window_run: the window's run did not end within an hour\n");
        return 1;
    }
    const double window_seconds = static_cast<double>(stall.elapsed_ns()) / 1e9;
    stall.stop();

    QStringList arguments{"--percent",
                          "50",
                          "--jobs",
                          QString::number(workers),
                          "--quiet",
                          "--output",
                          QString::fromStdString((base / "cli").string())};
    arguments << paths;
    QElapsedTimer cli_clock;
    cli_clock.start();
    QProcess cli;
    cli.start(QString::fromLocal8Bit(argv[1]), arguments);
    cli.waitForFinished(-1);
    const double cli_seconds = static_cast<double>(cli_clock.nsecsElapsed()) / 1e9;

    int identical = 0;
    for (int i = 0; i < count; ++i) {
        const std::string name = "photo" + std::to_string(i) + ".png";
        const std::string written = bytes_of(base / "window" / name);
        identical += !written.empty() && written == bytes_of(base / "cli" / name);
    }
    std::printf("images: %d of %dx%d PNG, workers: %d (cores: %u)\n", count, side, side * 3 / 4,
                workers, std::thread::hardware_concurrency());
    std::printf("longest event-loop stall during the window's run: %.1f ms\n",
                static_cast<double>(stall.longest_ns()) / 1e6);
    std::printf("window run: %.2f s, pixmerle-batch --jobs %d: %.2f s, ratio %.3f\n",
                window_seconds, workers, cli_seconds, window_seconds / cli_seconds);
    std::printf("byte-identical outputs: %d of %d\n", identical, count);
    return identical == count ? 0 : 1;
}
