// The window's 画面 page: the turn after the EXIF one chosen on its boxes drives a run, is
// remembered in config.ini and comes back with the next start, and joins presets.
#include <gtest/gtest.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "codecs/open_source.h"
#include "common/presets.h"
#include "ui/list/image_list_model.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/settings/picture_settings_page.h"
#include "ui/settings/preset_choice.h"
#include "ui/sample_images.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

class PictureSettingsTest : public WindowTest {
  protected:
    PictureSettingsPage& page() { return *window->pgPicture; }
    // Picks the box's item as a user does, by its data (the option's value).
    static void pick(QComboBox* box, const char* value) {
        const int index = box->findData(QString::fromLatin1(value));
        ASSERT_GE(index, 0) << value;
        box->setCurrentIndex(index);
        emit box->activated(index);
    }
    std::optional<std::string> stored(const char* key) const {
        return read_ini_value(config_file(), kConfigSection, key);
    }
};

// Left half red, right half blue, so each turn puts the red half on its own side.
QColor half_and_half(int x, int width) {
    return x < width / 2 ? QColor(230, 20, 20) : QColor(20, 20, 230);
}

TEST_F(PictureSettingsTest, TurnChosenOnThePageShapesTheRunAndIsRemembered) {
    start_window();
    QTabWidget* pages = window->dlgMoreSettings->pages;
    EXPECT_EQ(pages->tabText(pages->indexOf(window->pgPicture)), "画面");
    EXPECT_EQ(page().cmbRotate->currentText(), "不旋转");
    EXPECT_EQ(page().cmbFlip->currentText(), "不翻转");

    QTemporaryDir folder;
    const fs::path sources = fs::path(folder.path().toStdString());
    const fs::path source = sources / "wide.png";
    write_image_with(source, 40, 20, [](int x, int) { return half_and_half(x, 40); });
    const fs::path outputs = sources / "out";
    fs::create_directory(outputs);
    dialogs.file_answers.push_back(QStringList{qt_path(source)});
    QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    window->edtDir->setText(qt_path(outputs));
    window->PageControl1->setCurrentIndex(0);
    window->edtWidth_1->setText("50");
    window->edtHeight_1->setText("50");
    pick(page().cmbRotate, "90");
    pick(page().cmbFlip, "vertical");
    // The list's new size is the run's: the rule applied to the turned image.
    const QModelIndex cell = window->imageList->index(0, ImageListModel::NewSizeColumn);
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return cell.data().toString() == QStringLiteral("40 x 20 → 10 x 20"); }, 10000))
        << cell.data().toString().toStdString();
    EXPECT_EQ(stored("rotate"), "90");
    EXPECT_EQ(stored("flip"), "vertical");
    QTest::mouseClick(window->btnBatch, Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->batch_running(); }, 60000));

    // Turned clockwise the red left half is on top; mirrored top to bottom, at the bottom.
    const Image output = decode_file(outputs / "wide.png");
    ASSERT_EQ(output.width, 10);
    ASSERT_EQ(output.height, 20);
    const auto red_at = [&](int x, int y) { return output.bgra[4 * (y * output.width + x) + 2]; };
    EXPECT_GT(red_at(5, 18), 200);
    EXPECT_LT(red_at(5, 1), 40);

    window.reset();
    start_window();
    EXPECT_EQ(page().cmbRotate->currentData().toString(), "90");
    EXPECT_EQ(page().cmbFlip->currentData().toString(), "vertical");
    dialogs.text_answers.push_back(QStringLiteral("竖排"));
    window->presetChoice->save_current();
    const LoadedPresets loaded = load_presets(config_file());
    const Preset* preset = find_preset(loaded.presets, "竖排");
    ASSERT_NE(preset, nullptr);
    EXPECT_EQ(preset->settings,
              (std::vector<PresetSetting>{
                  {"percent", "50:50"}, {"rotate", "90"}, {"flip", "vertical"}}));
}

}  // namespace
}  // namespace pixmerle::ui
