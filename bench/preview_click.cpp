// The window's preview of one large image: the time from the click on its row to its
// preview drawn, and the longest stall of the window's event loop meanwhile (the click
// itself included), for RUNS clicks (default 5) with the preview cleared before each, and
// the process's peak resident memory. Not a Google Benchmark: a few printed lines.
//
//   preview_click IMAGE [RUNS]     (offscreen: QT_QPA_PLATFORM=offscreen)
#include <sys/resource.h>

#include <QApplication>
#include <QEventLoop>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <vector>

#include "bench/loop_stall.h"
#include "common/settings_file.h"
#include "support/recording_sink.h"
#include "ui/preview/preview.h"
#include "ui/scripted_file_dialogs.h"
#include "ui/window/main_window.h"

using namespace pixmerle;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE [RUNS]\n", argv[0]);
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    QTemporaryDir work;
    RecordingSink sink;
    ui::ScriptedFileDialogs dialogs;
    dialogs.file_answers = {QStringList{QString::fromLocal8Bit(argv[1])}};
    TDM dm;
    dm.DataModuleCreate(std::filesystem::path(work.path().toStdString()) / "pixmerle");
    ui::TfrmMain window({dm, dialogs, "", [](const std::string&) {}});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::mouseClick(window.btnAdd, Qt::LeftButton);
    QTableView& view = *window.ListView1;
    const QPoint row = view.visualRect(view.model()->index(0, 0)).center();
    const QImage blank = ui::blank_preview(window.Image1->size());

    std::vector<double> shown_ms, stall_ms;
    for (int run = 0; run < runs; ++run) {
        window.Image1->clear();
        qint64 shown_at = -1;
        QEventLoop loop;
        // Each tick also looks whether the preview has been drawn.
        bench::LoopStall stall([&](qint64 now) {
            const QPixmap shown = window.Image1->pixmap();
            if (!sink.messages.empty() || (!shown.isNull() && shown.toImage() != blank)) {
                shown_at = now;
                loop.quit();
            }
        });
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, row);
        loop.exec();
        if (!sink.messages.empty()) {
            std::fprintf(stderr, "preview_click: %s\n", sink.messages.front().text.c_str());
            return 1;
        }
        shown_ms.push_back(static_cast<double>(shown_at) / 1e6);
        stall_ms.push_back(static_cast<double>(stall.longest_ns()) / 1e6);
    }
    std::printf("%s, %d runs\n", argv[1], runs);
    for (int run = 0; run < runs; ++run)
        std::printf("run %d: click to shown %.1f ms, longest event-loop stall %.1f ms\n", run,
                    shown_ms[run], stall_ms[run]);
    std::sort(shown_ms.begin(), shown_ms.end());
    std::sort(stall_ms.begin(), stall_ms.end());
    std::printf("median: click to shown %.1f ms, longest stall %.1f ms\n", shown_ms[runs / 2],
                stall_ms[runs / 2]);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("peak resident memory: %.0f MB\n", static_cast<double>(usage.ru_maxrss) / 1024);
    return 0;
}
