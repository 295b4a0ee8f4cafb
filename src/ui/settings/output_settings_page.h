// The "输出质量" page of the "更多设置…" dialog: the quality and compression of each format
// and the size limit per output. Each control is a command-line option (option_binding.h),
// remembered in config.ini as cfg/<option> whenever it changes.
#pragma once

#include <QWidget>

#include "batch/run/image_settings.h"
#include "ui/settings/option_binding.h"

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace pixmerle {
class TDM;
}

namespace pixmerle::ui {

class OutputSettingsPage : public QWidget {
    Q_OBJECT

  public:
    // Built with the values remembered in `dm`'s config.ini; changes are written there.
    OutputSettingsPage(const TDM& dm, QWidget* parent = nullptr);

    // The page's settings into `settings` (the encode settings and the size limit).
    void read_into(ImageSettings& settings) const;

    const OptionBindings& bindings() const { return bindings_; }
    // Writes each setting that differs from config.ini's (after a preset set them).
    void remember_all() const;

    QSpinBox* spnQuality = nullptr;           // JPEG, WebP, HEIC, AVIF: 1..100
    QComboBox* cmbSubsampling = nullptr;      // JPEG: 4:2:0 or 4:4:4
    QCheckBox* cbProgressive = nullptr;       // JPEG
    QCheckBox* cbLossless = nullptr;          // WebP
    QSpinBox* spnPngLevel = nullptr;          // 0..9
    QComboBox* cmbTiffCompression = nullptr;  // LZW, Deflate, none
    QCheckBox* cbMaxSize = nullptr;           // a size limit per output
    QSpinBox* spnMaxSizeKb = nullptr;         // the limit in KB
    QSpinBox* spnMinQuality = nullptr;        // the quality search's floor

  private:
    void remember(const OptionBinding& binding) const;

    const TDM& dm_;
    OptionBindings bindings_;
};

}  // namespace pixmerle::ui
