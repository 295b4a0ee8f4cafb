// The window's output settings: the keep-transparency box and the preset choice in their
// slots, the quality page remembered in config.ini, presets saved, reloaded by the next
// start, applied, renamed and deleted, and a run that reads them all.
#include <gtest/gtest.h>
#include <png.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QAction>
#include <QTest>
#include <QToolButton>
#include <fstream>

#include "common/ini_file.h"
#include "common/presets.h"
#include "ui/list/image_list_model.h"
#include "ui/settings/metadata_settings.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/settings/naming_settings_page.h"
#include "ui/settings/output_settings_page.h"
#include "ui/settings/preset_choice.h"
#include "ui/settings/resize_pages.h"
#include "ui/text/utf8_qstring.h"
#include "ui/sample_images.h"
#include "ui/window/left_panel_band.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

// Adds helpers for restarting from the same config.ini, adding images through the Add button, and
// reading stored keys and saved presets.
class OutputSettingsTest : public WindowTest {
  protected:
    // start_window with no text starts from the config.ini the previous window left behind.
    void restart() {
        window.reset();
        start_window();
    }
    OutputSettingsPage& page() { return *window->pgOutputSettings; }
    // The open-files answer is scripted before the click, so the window's own Add path takes this
    // file.
    void add_sample(const fs::path& file, int width, int height) {
        fs::create_directories(file.parent_path());
        write_sample_image(file, width, height);
        dialogs.file_answers.push_back(QStringList{qt_path(file)});
        QTest::mouseClick(window->btnAdd, Qt::LeftButton);
    }
    std::optional<std::string> stored(const char* key) const {
        return read_ini_value(config_file(), kConfigSection, key);
    }
    std::vector<PresetSetting> saved(const std::string& name) const {
        const LoadedPresets loaded = load_presets(config_file());
        const Preset* preset = find_preset(loaded.presets, name);
        // A missing preset gives the value {"missing", ""}, so comparing it with the expected
        // settings fails and shows why.
        return preset != nullptr ? preset->settings : std::vector<PresetSetting>{{"missing", ""}};
    }
    void choose(const char* name) {
        const int index = window->presetChoice->combo->findText(QString::fromUtf8(name));
        // Index 0 is the current-settings entry, so a real preset has an index above 0.
        ASSERT_GT(index, 0) << name;
        window->presetChoice->combo->setCurrentIndex(index);
        emit window->presetChoice->combo->activated(index);
    }
};

TEST_F(OutputSettingsTest, ControlsSitInTheirSlotsAndThePageIsInTheDialog) {
    start_window();
    EXPECT_EQ(window->cbKeepTransparency->geometry(), left_band::kKeepTransparency);
    EXPECT_EQ(window->presetChoice->caption->geometry(), left_band::kPresetCaption);
    // The combo and its button share one slot, so each is checked only to lie inside it.
    EXPECT_TRUE(left_band::kPresetChoice.contains(window->presetChoice->combo->geometry()));
    EXPECT_TRUE(left_band::kPresetChoice.contains(window->presetChoice->button->geometry()));
    EXPECT_TRUE(window->btnMoreSettings->isVisible());
    QWidget* panel = window->Panel1;
    // childAt at the slot's centre shows that no other widget covers the box. On failure, the
    // message names the widget found there.
    EXPECT_EQ(panel->childAt(left_band::kKeepTransparency.center()), window->cbKeepTransparency)
        << panel->childAt(left_band::kKeepTransparency.center())->objectName().toStdString();
    QTabWidget* pages = window->dlgMoreSettings->pages;
    EXPECT_EQ(pages->tabText(pages->indexOf(window->pgOutputSettings)), "输出质量");
    QStringList items;
    for (int i = 0; i < window->presetChoice->combo->count(); ++i)
        items << window->presetChoice->combo->itemText(i);
    // The current-settings entry comes first, followed by the three built-in presets.
    EXPECT_EQ(items, QStringList({"（当前设置）", "网页", "电子邮件", "缩略图"}));
}

TEST_F(OutputSettingsTest, PageAndBoxAreRememberedBesideTheOtherLinesAndRestoredByTheNextStart) {
    start_window("[cfg]\noutputdir=/somewhere\n");
    page().spnQuality->setValue(72);
    // The quality is stored on editingFinished, so setValue alone would not write it.
    emit page().spnQuality->editingFinished();
    page().cbMaxSize->click();
    window->cbKeepTransparency->click();
    EXPECT_EQ(stored("quality"), "72");
    // Ticking the size limit stores 500K, its value when first ticked.
    EXPECT_EQ(stored("max-size"), "500K");
    EXPECT_EQ(stored("keep-transparency"), "yes");
    EXPECT_EQ(stored("outputdir"), "/somewhere");
    restart();
    EXPECT_EQ(page().spnQuality->value(), 72);
    EXPECT_TRUE(page().cbMaxSize->isChecked());
    // The minimum quality is enabled only while the size limit is ticked.
    EXPECT_TRUE(page().spnMinQuality->isEnabled());
    EXPECT_TRUE(window->cbKeepTransparency->isChecked());
}

TEST_F(OutputSettingsTest, SavedPresetComesBackAfterARestartAndPutsEverySettingBack) {
    start_window();
    window->PageControl1->setCurrentIndex(2);
    window->RadioButton4->setChecked(true);
    window->edtWidth_3->setText("800");
    page().spnQuality->setValue(70);
    page().cmbSubsampling->setCurrentIndex(1);
    window->cbKeepTransparency->setChecked(true);
    dialogs.text_answers.push_back(QStringLiteral("店铺"));
    window->presetChoice->save_current();
    // Only settings that differ from their defaults are saved, in this order. Subsampling index 1
    // is saved as 444.
    EXPECT_EQ(saved("店铺"), (std::vector<PresetSetting>{{"width", "800"},
                                                         {"keep-transparency", "yes"},
                                                         {"quality", "70"},
                                                         {"subsampling", "444"}}));
    // After saving, the new preset is shown as the current one.
    EXPECT_EQ(window->presetChoice->combo->currentText(), "店铺");

    restart();
    window->PageControl1->setCurrentIndex(0);
    // The page and PNG level are changed first, so the test can show that the preset puts them
    // back.
    page().spnPngLevel->setValue(3);
    choose("店铺");
    EXPECT_EQ(window->PageControl1->currentIndex(), 2);
    EXPECT_EQ(window->edtWidth_3->text(), "800");
    EXPECT_EQ(page().spnQuality->value(), 70);
    EXPECT_EQ(page().cmbSubsampling->currentIndex(), 1);
    EXPECT_EQ(page().spnPngLevel->value(), 9);  // not in the preset: back to the default
    EXPECT_TRUE(window->cbKeepTransparency->isChecked());
    EXPECT_EQ(stored("quality"), "70");  // applied settings are remembered too

    choose("网页");
    EXPECT_EQ(page().spnQuality->value(), 85);
    EXPECT_FALSE(window->cbKeepTransparency->isChecked());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(OutputSettingsTest, TheRulesNeverEnlargeAnimationsNamingAndMetadataJoinPresets) {
    start_window();
    window->PageControl1->setCurrentIndex(kBoxPage);
    window->rbFill->setChecked(true);
    window->edtWidth_4->setText("600");
    window->edtHeight_4->setText("400");
    window->cbNoEnlarge->setChecked(true);
    window->cbKeepAnimations->setChecked(true);
    window->pgNaming->edtNamePattern->setText("{name}_{rule}");
    window->pgNaming->cmbIfExists->setCurrentIndex(1);
    window->metadataSettings->cmbColour->setCurrentIndex(1);
    dialogs.text_answers.push_back(QStringLiteral("横幅"));
    window->presetChoice->save_current();
    // The box-page fill rule is saved as a single "fill" value of width x height. If-exists index
    // 1 is saved as number.
    EXPECT_EQ(saved("横幅"), (std::vector<PresetSetting>{{"fill", "600x400"},
                                                         {"no-enlarge", "yes"},
                                                         {"animation", "keep"},
                                                         {"name", "{name}_{rule}"},
                                                         {"if-exists", "number"},
                                                         {"colour", "keep"}}));

    restart();
    // The built-in thumbnail preset fits 320 x 320.
    choose("缩略图");  // a built-in rule on the box page; never-enlarge and animations reset
    EXPECT_EQ(window->PageControl1->currentIndex(), kBoxPage);
    EXPECT_TRUE(window->rbFit->isChecked());
    EXPECT_EQ(window->edtWidth_4->text(), "320");
    EXPECT_EQ(window->edtHeight_4->text(), "320");
    EXPECT_FALSE(window->cbNoEnlarge->isChecked());
    EXPECT_EQ(window->pgNaming->naming().pattern, "{name}");
    choose("横幅");
    EXPECT_EQ(window->pgNaming->naming().pattern, "{name}_{rule}");
    EXPECT_EQ(window->pgNaming->naming().if_exists, IfExists::Number);
    EXPECT_EQ(stored("if-exists"), "number");
    EXPECT_TRUE(window->rbFill->isChecked());
    EXPECT_EQ(window->edtWidth_4->text(), "600");
    EXPECT_TRUE(window->cbNoEnlarge->isChecked());
    EXPECT_TRUE(window->cbKeepAnimations->isChecked());
    EXPECT_EQ(stored("animation"), "keep");  // applied settings are remembered too
    EXPECT_EQ(window->metadataSettings->cmbColour->currentIndex(), 1);
    choose("网页");
    // The built-in web preset sets metadata to no-location and colour back to index 0. It also
    // chooses a long edge of 1920 on the edge page.
    EXPECT_EQ(window->metadataSettings->cmbMetadata->currentData().toString(), "no-location");
    EXPECT_EQ(window->metadataSettings->cmbColour->currentIndex(), 0);
    EXPECT_EQ(stored("metadata"), "no-location");
    EXPECT_EQ(window->PageControl1->currentIndex(), kEdgePage);
    EXPECT_TRUE(window->rbLongEdge->isChecked());
    EXPECT_EQ(window->edtEdge_5->text(), "1920");
    EXPECT_FALSE(window->cbKeepAnimations->isChecked());
    EXPECT_TRUE(sink.messages.empty());
}

TEST_F(OutputSettingsTest, ASettingOfTheDialogIsNeverInForceUnseen) {
    start_window();
    add_sample(dir_path() / "in" / "a.png", 400, 300);
    QLabel& changed = *window->lbChangedSettings;
    // Returns the new-size text of the first row in the image list.
    const auto new_size = [&] {
        const ImageListModel& list = *window->imageList;
        return list.data(list.index(0, ImageListModel::NewSizeColumn)).toString().toStdString();
    };
    // The label stays hidden while every setting of the dialog is at its default.
    EXPECT_TRUE(changed.isHidden());
    EXPECT_EQ(changed.geometry(), left_band::kChangedSettings);

    choose("电子邮件");
    EXPECT_FALSE(changed.isHidden());
    EXPECT_EQ(changed.text().toStdString(), "更多设置：每张图片不超过 500K");
    // The new-size column is filled later, so the test polls for up to 10 seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !new_size().empty(); }, 10000));
    // The e-mail preset's size limit adds "至多" (at most) before the size.
    EXPECT_EQ(new_size(), "400 x 300 → 至多 1280 x 960");
    EXPECT_EQ(window->presetChoice->combo->currentText(), "电子邮件");

    // The rule changed: the preset is no longer what the window holds.
    window->PageControl1->setCurrentIndex(0);
    window->edtWidth_1->setText("50");
    window->edtHeight_1->setText("50");
    // Once the window no longer matches the chosen preset, the combo falls back to the
    // current-settings entry.
    EXPECT_EQ(window->presetChoice->combo->currentIndex(), 0);
    // With 50 and 50 on page 0, 400 x 300 becomes 200 x 150, each side halved.
    EXPECT_EQ(new_size(), "400 x 300 → 至多 200 x 150");

    page().spnQuality->setValue(70);
    emit page().spnQuality->editingFinished();
    window->pgNaming->cbSubfolders->click();
    // The label lists every non-default dialog setting, in this order.
    EXPECT_EQ(changed.text().toStdString(),
              "更多设置：JPG、WebP、HEIC、AVIF 质量 70、每张图片不超过 500K、包含子文件夹：否");
    page().cbMaxSize->click();
    // Unticking the size limit drops the "至多" (at most) prefix.
    EXPECT_EQ(new_size(), "400 x 300 → 200 x 150");
    page().spnQuality->setValue(90);
    emit page().spnQuality->editingFinished();
    window->pgNaming->cbSubfolders->click();
    // Quality 90 and including subfolders are the defaults, so once both are restored the label
    // hides again.
    EXPECT_TRUE(changed.isHidden());

    // A preset that differs only in a setting of the dialog stops being claimed too.
    choose("网页");
    EXPECT_EQ(window->presetChoice->combo->currentText(), "网页");
    page().spnQuality->setValue(60);
    emit page().spnQuality->editingFinished();
    EXPECT_EQ(window->presetChoice->combo->currentIndex(), 0);
}

TEST_F(OutputSettingsTest, RenameAndDeleteAreOfferedForSavedPresetsOnly) {
    start_window("[preset:a]\nquality=60\n");
    const auto offered = [&] {
        return std::pair(window->presetChoice->actRename->isEnabled(),
                         window->presetChoice->actDelete->isEnabled());
    };
    // The current-settings entry offers neither action.
    EXPECT_EQ(offered(), std::pair(false, false));
    choose("网页");
    // Built-in presets offer neither action either.
    EXPECT_EQ(offered(), std::pair(false, false));
    choose("a");
    EXPECT_EQ(offered(), std::pair(true, true));
}

TEST_F(OutputSettingsTest, RenameAndDeleteTakeOnlySavedPresets) {
    start_window("[preset:a]\nquality=60\n[preset:odd]\nquality=60\nframes=3\n");
    choose("网页");
    // Built-in presets cannot be deleted, so only a note is shown and no question is asked.
    window->presetChoice->delete_current();  // refused with a note, nothing asked
    ASSERT_EQ(sink.messages.size(), 1u);
    choose("a");
    dialogs.text_answers.push_back(QStringLiteral("b"));
    window->presetChoice->rename_current();
    EXPECT_EQ(saved("b"), (std::vector<PresetSetting>{{"quality", "60"}}));
    EXPECT_EQ(window->presetChoice->combo->currentText(), "b");
    // Delete asks for confirmation first, so the yes answer is scripted before the call.
    sink.answer_yes_next();
    window->presetChoice->delete_current();
    EXPECT_EQ(window->presetChoice->combo->findText("b"), -1);
    // Three built-in presets plus "odd" make four, and "b" is gone.
    EXPECT_EQ(load_presets(config_file()).presets.size(), 4u);  // the built-in ones and "odd"
    // A setting the window does not have is named and left out; the rest apply.
    choose("odd");
    EXPECT_EQ(page().spnQuality->value(), 60);
    // The note from the refused delete, the delete question, and the warning about frames.
    ASSERT_EQ(sink.messages.size(), 3u);  // the note, the question, the warning
    // The warning names the setting the window lacks, written as the option "--frames 3".
    EXPECT_NE(sink.messages.back().text.find("--frames 3"), std::string::npos)
        << sink.messages.back().text;
}

TEST_F(OutputSettingsTest, DamagedPresetIsSkippedWithAWarningAtStart) {
    // A preset section with an empty name is skipped with one warning, and the presets after it
    // still load.
    start_window("[preset:]\nquality=5\n[preset:ok]\nquality=50\n");
    ASSERT_EQ(sink.messages.size(), 1u);
    EXPECT_NE(sink.messages[0].text.find("[preset:]"), std::string::npos);
    EXPECT_GT(window->presetChoice->combo->findText("ok"), 0);
}

}  // namespace
}  // namespace pixmerle::ui
