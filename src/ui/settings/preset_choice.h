// The preset choice of the left panel: a combo box of the presets (built-in ones first,
// then those saved in config.ini) and a button whose menu saves the window's settings as a
// preset, renames or deletes a saved one. Choosing a preset puts every bound setting
// (setting_binding.h) back to its default and then applies the preset's; a setting the
// window does not have, or a value it refuses, is named in one warning and left out.
#pragma once

#include <QCoreApplication>
#include <QObject>
#include <QString>
#include <vector>

#include "common/presets.h"
#include "ui/settings/setting_binding.h"

class QAction;
class QComboBox;
class QLabel;
class QToolButton;
class QWidget;

namespace pixmerle {
class TDM;
}

namespace pixmerle::ui {

class FileDialogs;

inline constexpr char kPresetCaptionText[] = QT_TRANSLATE_NOOP("Pixmerle", "预设");
// The combo box's first item: the window's own settings, no preset.
inline constexpr char kNoPreset[] = QT_TRANSLATE_NOOP("Pixmerle", "（当前设置）");

class PresetChoice : public QObject {
    Q_OBJECT

  public:
    // Builds the caption, cmbPreset and btnPreset in the left panel's slots for them.
    PresetChoice(QWidget* panel, const TDM& dm, FileDialogs& dialogs);

    // The settings a preset saves and applies; set once the window's controls exist.
    void set_bindings(SettingBindings bindings) { bindings_ = std::move(bindings); }

    // Reads the presets again (a damaged saved one is skipped with a warning).
    void reload();
    // Applies the preset called `name`.
    void choose(const QString& name);
    void save_current();
    void rename_current();
    void delete_current();
    // Stops claiming the chosen preset (shows （当前设置）) once a setting differs from it.
    void follow_settings();

    QLabel* caption = nullptr;      // "lbPresetCaption"
    QComboBox* combo = nullptr;     // "cmbPreset"
    QToolButton* button = nullptr;  // "btnPreset", with the menu
    QAction* actRename = nullptr;
    QAction* actDelete = nullptr;

  signals:
    // A preset's settings were just put into the controls.
    void applied();

  private:
    const Preset* chosen() const;
    void fill(const QString& selected);
    // True when every setting the bindings hold is the preset's.
    bool shows(const Preset& preset) const;
    // Renaming and deleting are offered for a saved preset only.
    void enable_actions();

    const TDM& dm_;
    FileDialogs& dialogs_;
    QWidget* panel_;
    SettingBindings bindings_;
    std::vector<Preset> presets_;
};

}  // namespace pixmerle::ui
