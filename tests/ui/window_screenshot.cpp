// Draws the main window after a batch (list filled, statuses set, a row previewed) into
// the PNG file named by the first argument, and, given a second, the window during that
// batch (its progress in the status strip) into that one, for the README; with --english
// first, the window in English over English file names. Message boxes are recorded, not
// shown; the file dialogs are scripted.
#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>

#include "common/interface_language.h"
#include "common/settings_file.h"
#include "support/recording_sink.h"
#include "ui/sample_images.h"
#include "ui/scripted_file_dialogs.h"
#include "ui/text/window_language.h"
#include "ui/window/main_window.h"

namespace {

namespace fs = std::filesystem;
using namespace pixmerle;
using namespace pixmerle::ui;

// A sunset: sky gradient, a sun, and dark hills.
QColor sunset(int x, int y, int width, int height) {
    const double u = double(x) / width, v = double(y) / height;
    const double hill = 0.72 + 0.08 * std::sin(u * 9.0) + 0.04 * std::sin(u * 23.0);
    if (v > hill) return QColor(40, 60 + int(40 * u), 50);
    const double sun = std::hypot(u - 0.65, (v - 0.55) * height / width);
    if (sun < 0.09) return QColor(255, 230, 150);
    return QColor(250 - int(90 * v), 120 + int(60 * v), 80 + int(150 * (1 - v)));
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const bool english = argc > 1 && std::string_view(argv[1]) == "--english";
    if (english) {
        --argc;
        ++argv;
    }
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: %s [--english] AFTER.png [DURING.png]\n", argv[0]);
        return 2;
    }
    use_window_language(app, std::string(english ? kEnglishSetting : kChineseSetting));
    QTemporaryDir work(QDir::tempPath() + QStringLiteral("/px-XXXXXX"));
    const fs::path base = work.path().toStdString();
    const fs::path photos = base / fs::u8path(english ? "photos" : "照片");
    const fs::path resized = base / fs::u8path(english ? "resized" : "缩小后");
    fs::create_directories(photos);
    fs::create_directories(resized);
    using Files = std::vector<std::pair<std::string, QSize>>;
    const Files files =
        english ? Files{{"beach-sunset.jpg", {1600, 1000}}, {"valley.png", {1200, 900}},
                        {"icon.bmp", {256, 256}},           {"animation.gif", {480, 320}},
                        {"tall.jpg", {600, 1400}},          {"panorama.png", {4000, 1500}},
                        {"street.jpg", {3000, 2000}},       {"forest.png", {2400, 1800}}}
                : Files{{"海边日落.jpg", {1600, 1000}}, {"山谷.png", {1200, 900}},
                        {"图标.bmp", {256, 256}},       {"动画.gif", {480, 320}},
                        {"长图.jpg", {600, 1400}},      {"全景.png", {4000, 1500}},
                        {"街景.jpg", {3000, 2000}},     {"森林.png", {2400, 1800}}};
    QStringList paths;
    for (const auto& [name, size] : files) {
        const int width = size.width(), height = size.height();
        write_image_with(photos / fs::u8path(name), width, height,
                         [width, height](int x, int y) { return sunset(x, y, width, height); });
        const fs::path file = photos / fs::u8path(name);
        paths << qt_path(file);
    }

    RecordingSink sink;
    ScriptedFileDialogs dialogs;
    dialogs.file_answers = {paths};
    dialogs.folder_answers = {qt_path(resized)};
    TDM dm;
    dm.DataModuleCreate(base / "pixmerle");
    TfrmMain window({dm, dialogs, "", [](const std::string&) {}});
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;

    QTest::mouseClick(window.btnAdd, Qt::LeftButton);
    QTest::mouseClick(window.btnDir, Qt::LeftButton);
    window.edtWidth_1->setText("50");
    window.edtHeight_1->setText("50");
    bool during_saved = argc < 3;
    // Taken once a few rows are done (an image counts 100 steps of the bar), with the strip
    // showing their count.
    QObject::connect(window.pbRunProgress, &QProgressBar::valueChanged, [&](int done) {
        if (during_saved || done < 300) return;
        during_saved = window.grab().save(QString::fromLocal8Bit(argv[2]));
    });
    QTest::mouseClick(window.btnBatch, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !window.batch_running(); }, 120000)) return 1;
    if (!during_saved) return 1;
    QTableView& list = *window.ListView1;
    QSignalSpy previewed(&window, &TfrmMain::previewShown);
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(list.model()->index(0, 0)).center());
    previewed.wait();
    for (const RecordedMessage& message : sink.messages)
        std::fprintf(stderr, "%s\n", message.text.c_str());
    return window.grab().save(QString::fromLocal8Bit(argv[1])) ? 0 : 1;
}
