// What the outputs keep of their sources: the metadata choice in the left panel's band
// (left_panel_band.h), and the colour and file-date choices on their page of the
// "更多设置…" dialog. Each is remembered in config.ini as soon as it changes
// (cfg/metadata: none, keep, no-location; cfg/colour: srgb, keep; cfg/keepdate: 0, 1).
#pragma once

#include <QCoreApplication>
#include <QObject>

#include "batch/run/image_settings.h"
#include "ui/settings/option_binding.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace pixmerle {
class TDM;
}

namespace pixmerle::ui {

class MoreSettingsDialog;

// The choices' texts, as the window shows them.
inline constexpr char kMetadataCaptionText[] = QT_TRANSLATE_NOOP("Pixmerle", "元数据");
inline constexpr char kMetadataRemove[] = QT_TRANSLATE_NOOP("Pixmerle", "全部移除");
inline constexpr char kMetadataKeep[] = QT_TRANSLATE_NOOP("Pixmerle", "全部保留");
inline constexpr char kMetadataWithoutLocation[] =
    QT_TRANSLATE_NOOP("Pixmerle", "保留，去除位置与个人信息");
inline constexpr char kColourPageTitle[] = QT_TRANSLATE_NOOP("Pixmerle", "颜色与日期");
inline constexpr char kColourToSrgb[] = QT_TRANSLATE_NOOP("Pixmerle", "转换为 sRGB");
inline constexpr char kColourKeep[] =
    QT_TRANSLATE_NOOP("Pixmerle", "保留原图颜色（嵌入色彩配置文件）");
inline constexpr char kKeepDateText[] = QT_TRANSLATE_NOOP("Pixmerle", "保留原文件的修改日期");

class MetadataSettings : public QObject {
    Q_OBJECT

  public:
    // Builds the caption and cmbMetadata in `panel`'s band and the page (cmbColour,
    // cbKeepDate) in `dialog`; `dm` stores the choices.
    MetadataSettings(QWidget* panel, MoreSettingsDialog& dialog, const TDM& dm);

    // Shows the choices config.ini remembers (the defaults for missing or unknown values).
    void load();

    // The run's settings as the controls hold them now.
    void apply_to(ImageSettings& settings) const;

    // "metadata", "colour" and "keep-date" (option_binding.h), for presets; applying or
    // resetting one stores it as the user's own change does.
    OptionBindings bindings();

    QLabel* caption = nullptr;
    QComboBox* cmbMetadata = nullptr;
    QComboBox* cmbColour = nullptr;
    QCheckBox* cbKeepDate = nullptr;

  private:
    void save() const;

    const TDM& dm_;
};

}  // namespace pixmerle::ui
