// The "输出质量" page of the "更多设置…" dialog: the quality and compression of each format
// and the size limit per output, each a setting of the table (setting_binding.h), built
// from its row: its label names the formats that read it.
#pragma once

#include <QWidget>

#include "ui/settings/setting_binding.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace pixmerle::ui {

class OutputSettingsPage : public QWidget {
    Q_OBJECT

  public:
    explicit OutputSettingsPage(QWidget* parent = nullptr);

    // One for each setting of the page; `changed` is called after each one changed by a
    // preset or config.ini.
    SettingBindings bindings(const Changed& changed);

    QSpinBox* spnQuality = nullptr;           // JPEG, WebP, HEIC, AVIF: 1..100
    QComboBox* cmbSubsampling = nullptr;      // JPEG: 4:2:0 or 4:4:4
    QCheckBox* cbProgressive = nullptr;       // JPEG
    QCheckBox* cbLossless = nullptr;          // WebP
    QSpinBox* spnPngLevel = nullptr;          // 0..9
    QComboBox* cmbTiffCompression = nullptr;  // LZW, Deflate, none
    QCheckBox* cbMaxSize = nullptr;           // a size limit per output
    QSpinBox* spnMaxSizeKb = nullptr;         // the limit in KB
    QSpinBox* spnMinQuality = nullptr;        // the quality search's floor

  signals:
    // The user changed one of the page's controls.
    void edited();
};

}  // namespace pixmerle::ui
