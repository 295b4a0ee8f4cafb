// The list's new-size column on a long list: COUNT copies of IMAGE added at once, the time
// until every row shows its new size (the header probe off the window's thread) and the
// longest stall of the window's event loop meanwhile; then the rule retyped key by key, with
// the longest stall of each key. Not a Google Benchmark: a few printed lines.
//
//   new_sizes_list IMAGE [COUNT]     (default 5000; offscreen: QT_QPA_PLATFORM=offscreen)
#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <filesystem>

#include "bench/loop_stall.h"
#include "common/settings_file.h"
#include "support/recording_sink.h"
#include "ui/list/image_list_model.h"
#include "ui/scripted_file_dialogs.h"
#include "ui/window/main_window.h"

using namespace pixmerle;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s IMAGE [COUNT]\n", argv[0]);
        return 2;
    }
    const int count = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5000;
    QTemporaryDir work;
    const std::filesystem::path folder = work.path().toStdString();
    const std::filesystem::path image = argv[1];
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const std::filesystem::path copy =
            folder / ("copy" + std::to_string(i) + image.extension().string());
        std::filesystem::copy_file(image, copy);
        paths << QString::fromStdString(copy.string());
    }
    RecordingSink sink;
    ui::ScriptedFileDialogs dialogs;
    dialogs.file_answers = {paths};
    TDM dm;
    dm.DataModuleCreate(folder / "pixmerle");
    ui::TfrmMain window({dm, dialogs, "", [](const std::string&) {}});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    window.PageControl1->setCurrentIndex(ui::kEdgePage);
    window.edtEdge_5->setText("800");

    const auto last_cell = [&] {
        return window.imageList
            ->data(window.imageList->index(count - 1, ui::ImageListModel::NewSizeColumn))
            .toString();
    };
    // The click itself (the rows made and shown, as before the column) apart from what
    // follows it while the probe runs.
    QElapsedTimer click;
    click.start();
    QTest::mouseClick(window.btnAdd, Qt::LeftButton);
    const double click_ms = double(click.nsecsElapsed()) / 1e6;
    QEventLoop loop;
    qint64 probed_at = 0;
    bench::LoopStall stall([&](qint64 now) {
        if (!last_cell().isEmpty()) {
            probed_at = now;
            loop.quit();
        }
    });
    loop.exec();
    std::printf(
        "%d rows of %s: the add click %.0f ms; then every new size shown after %.0f ms, "
        "longest stall meanwhile %.1f ms\n",
        count, argv[1], click_ms, double(probed_at) / 1e6, double(stall.longest_ns()) / 1e6);

    double worst_key_ms = 0;
    for (const auto key : {Qt::Key_Backspace, Qt::Key_Backspace, Qt::Key_2, Qt::Key_0}) {
        bench::LoopStall typing;
        QTest::keyClick(window.edtEdge_5, key);
        QTest::qWait(50);  // the repaint of the rows on screen, and the ticks after it
        worst_key_ms = std::max(worst_key_ms, double(typing.longest_ns()) / 1e6);
    }
    std::printf("retyping the edge (now %s): longest stall of a key %.1f ms; last row \"%s\"\n",
                window.edtEdge_5->text().toUtf8().constData(), worst_key_ms,
                last_cell().toUtf8().constData());
    return 0;
}
