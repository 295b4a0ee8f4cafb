// How long the window's 停止 takes: the window runs large images (enlarged, or converted to
// a format), 停止 is clicked once the first image is a given share done, and the time from
// the click to the run's end is printed, with what the strip said at once and whether the
// output folder holds only whole files (no hidden temporary file, every file decodable).
// Not a Google Benchmark: one run, printed as a few lines.
//
//   window_stop [IMAGES [SIDE [PERCENT [FORMAT [SHARE]]]]]   (QT_QPA_PLATFORM=offscreen)
//   e.g. window_stop 8 2000 400 原格式 0.3     huge enlargements to PNG
//        window_stop 8 5000 100 HEIC 0.6       20 MP photos to HEIC (an encode that cannot
//                                              be stopped inside)
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <filesystem>

#include "base/error.h"
#include "bench/photo_source.h"
#include "codecs/open_source.h"
#include "common/settings_file.h"
#include "support/recording_sink.h"
#include "ui/scripted_file_dialogs.h"
#include "ui/window/main_window.h"

namespace fs = std::filesystem;
using namespace pixmerle;

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 8;
    const int side = argc > 2 ? std::atoi(argv[2]) : 2000;
    const QString percent = argc > 3 ? QString::fromLocal8Bit(argv[3]) : QStringLiteral("400");
    const QString format = argc > 4 ? QString::fromLocal8Bit(argv[4]) : QStringLiteral("原格式");
    const double share = argc > 5 ? std::atof(argv[5]) : 0.3;

    QTemporaryDir work;
    const fs::path base = work.path().toStdString();
    fs::create_directories(base / "src");
    fs::create_directories(base / "out");
    QStringList paths;
    for (int i = 0; i < count; ++i) {
        const fs::path file = base / "src" / ("photo" + std::to_string(i) + ".png");
        bench::write_photo_png(file, side, side * 3 / 4, static_cast<unsigned>(i));
        paths << QString::fromStdString(file.string());
    }

    RecordingSink sink;
    ui::ScriptedFileDialogs dialogs;
    dialogs.file_answers = {paths};
    TDM dm;
    dm.DataModuleCreate(base / "pixmerle");
    ui::TfrmMain window({dm, dialogs, "", [](const std::string&) {}});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    QTest::mouseClick(window.btnAdd, Qt::LeftButton);
    window.edtDir->setText(QString::fromStdString((base / "out").string()));
    window.edtWidth_1->setText(percent);
    window.edtHeight_1->setText(percent);
    window.cmbFormat->setCurrentIndex(window.cmbFormat->findText(format));

    // The bar counts 100 steps an image: the click comes once the first image's share is
    // done (or the run's share of the first image's worth).
    QElapsedTimer since_click;
    QString said_at_once;
    QObject::connect(window.pbRunProgress, &QProgressBar::valueChanged, &window, [&](int value) {
        if (since_click.isValid() || value < static_cast<int>(share * 100)) return;
        since_click.start();
        QTest::mouseClick(window.btnStop, Qt::LeftButton);
        said_at_once = window.lbBatchFile->text();
        if (window.btnStop->isEnabled()) said_at_once += QStringLiteral(" (button enabled!)");
    });
    QTest::mouseClick(window.btnBatch, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !window.batch_running(); }, 3600000)) return 1;
    const double stop_ms = static_cast<double>(since_click.nsecsElapsed()) / 1e6;

    int whole = 0, hidden = 0, broken = 0;
    for (const auto& entry : fs::directory_iterator(base / "out")) {
        if (entry.path().filename().string().starts_with(".")) {
            ++hidden;
            continue;
        }
        try {
            decode_file(entry.path());
            ++whole;
        } catch (const Error&) {
            ++broken;
        }
    }
    std::printf("images: %d of %dx%d PNG at %s %%, output %s, stop at %.0f %% of an image\n", count,
                side, side * 3 / 4, qPrintable(percent), qPrintable(format), share * 100);
    std::printf("strip at the click: %s\n", qPrintable(said_at_once));
    std::printf("click to the run's end: %.0f ms\n", since_click.isValid() ? stop_ms : -1.0);
    std::printf("outputs: %d whole, %d broken, %d hidden temporary\n", whole, broken, hidden);
    return broken == 0 && hidden == 0 && since_click.isValid() ? 0 : 1;
}
