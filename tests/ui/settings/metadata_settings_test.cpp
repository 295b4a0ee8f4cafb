// The window's keep choices: where they sit, what config.ini remembers of them and what a
// run is given.
#include "ui/settings/metadata_settings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTabWidget>

#include "ui/settings/more_settings_dialog.h"
#include "ui/window/main_window.h"
#include "ui/window/left_panel_band.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

TEST_F(WindowTest, MetadataChoiceSitsInItsSlotAndColourAndDateOnTheirPage) {
    start_window();
    const MetadataSettings& m = *window->metadataSettings;
    // Each control must sit at its fixed slot in the left band.
    EXPECT_EQ(m.cmbMetadata->geometry(), left_band::kMetadataChoice);
    EXPECT_EQ(m.caption->geometry(), left_band::kMetadataCaption);
    EXPECT_EQ(m.caption->text(), "元数据");
    EXPECT_EQ(m.cmbMetadata->parentWidget(), window->Panel1);
    QStringList items;
    for (int i = 0; i < m.cmbMetadata->count(); ++i) items << m.cmbMetadata->itemText(i);
    // These are the items in index order, so index 2 is "keep, removing location", the no-location
    // choice.
    EXPECT_EQ(items, QStringList({"全部移除", "全部保留", "保留，去除位置与个人信息"}));
    // The formats that carry none, named from the registry.
    EXPECT_TRUE(m.cmbMetadata->toolTip().contains("BMP"));
    EXPECT_TRUE(m.cmbMetadata->toolTip().contains("GIF"));
    QTabWidget& pages = *window->dlgMoreSettings->pages;
    // The colour choice's parent is a tab page, so indexOf gives -1 if it is not one of the
    // dialog's pages.
    const int page = pages.indexOf(m.cmbColour->parentWidget());
    ASSERT_GE(page, 0);
    EXPECT_EQ(pages.tabText(page), "颜色与日期");
    EXPECT_EQ(m.cbKeepDate->parentWidget(), m.cmbColour->parentWidget());
    EXPECT_FALSE(window->btnMoreSettings->isHidden());
}

// The image settings of a run the window would start now.
ImageSettings run_settings(const TfrmMain& window) {
    RunSettings settings;
    read_settings(window.settings(), settings);
    return settings.image;
}

TEST_F(WindowTest, KeepChoicesAreRememberedAndGivenToTheRun) {
    // outputdir is set only to show that writing the keep choices leaves other lines alone.
    start_window("[cfg]\noutputdir=/nowhere\n");
    MetadataSettings* m = window->metadataSettings;
    const ImageSettings plain = run_settings(*window);
    // Without any keep keys, a run removes metadata and keeps neither colours nor the file date.
    EXPECT_EQ(plain.metadata, MetadataChoice::Remove);
    EXPECT_FALSE(plain.keep_colours);
    EXPECT_FALSE(plain.keep_file_date);

    m->cmbMetadata->setCurrentIndex(2);
    // setCurrentIndex alone does not emit activated, and activated is what stores the choice.
    emit m->cmbMetadata->activated(2);
    m->cmbColour->setCurrentIndex(1);
    emit m->cmbColour->activated(1);
    m->cbKeepDate->click();
    // Each choice is written to config.ini as soon as it changes, before any run.
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "metadata"), "no-location");
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "colour"), "keep");
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, "keep-date"), "yes");
    EXPECT_EQ(read_ini_value(config_file(), kConfigSection, kOutputDirKey), "/nowhere");

    window.reset();
    start_window();
    const ImageSettings kept = run_settings(*window);
    EXPECT_EQ(kept.metadata, MetadataChoice::KeepWithoutLocation);
    EXPECT_TRUE(kept.keep_colours);
    EXPECT_TRUE(kept.keep_file_date);

    window.reset();
    // These values are not understood, so each setting falls back to its default without a
    // message.
    start_window("[cfg]\nmetadata=all\ncolour=p3\nkeepdate=yes\n");  // unknown: the defaults
    const ImageSettings unknown = run_settings(*window);
    EXPECT_EQ(unknown.metadata, MetadataChoice::Remove);
    EXPECT_FALSE(unknown.keep_colours);
    EXPECT_FALSE(unknown.keep_file_date);
    // Unknown values raise no warning.
    EXPECT_TRUE(sink.messages.empty());
}

}  // namespace
}  // namespace pixmerle::ui
