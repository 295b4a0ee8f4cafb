// What the outputs keep of their sources: the metadata choice in the left panel's band
// (left_panel_band.h), and the colour and file-date choices on their page of the
// "更多设置…" dialog, each a setting of the table built from its row (setting_binding.h).
#pragma once

#include <QObject>

#include "ui/settings/setting_binding.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QWidget;

namespace pixmerle::ui {

class MoreSettingsDialog;

inline constexpr char kColourPageTitle[] = QT_TRANSLATE_NOOP("Pixmerle", "颜色与日期");

class MetadataSettings : public QObject {
    Q_OBJECT

  public:
    // Builds the caption and cmbMetadata in `panel`'s band and the page (cmbColour,
    // cbKeepDate) in `dialog`.
    MetadataSettings(QWidget* panel, MoreSettingsDialog& dialog);

    // "metadata", "colour" and "keep-date"; `changed` is called after a preset or
    // config.ini changed one.
    SettingBindings bindings(const Changed& changed);

    QLabel* caption = nullptr;
    QComboBox* cmbMetadata = nullptr;
    QComboBox* cmbColour = nullptr;
    QCheckBox* cbKeepDate = nullptr;

  signals:
    // The user changed one of the choices.
    void edited();
};

}  // namespace pixmerle::ui
