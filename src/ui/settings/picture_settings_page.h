// The "画面" page of the "更多设置…" dialog: what is done to the picture itself besides its
// size, each a setting of the table (setting_binding.h) built from its row: the turn after
// the EXIF one (--rotate, --flip).
#pragma once

#include <QWidget>

#include "ui/settings/setting_binding.h"

class QComboBox;

namespace pixmerle::ui {

class PictureSettingsPage : public QWidget {
    Q_OBJECT

  public:
    explicit PictureSettingsPage(QWidget* parent = nullptr);

    // One for each setting of the page; `changed` is called after each one changed by a
    // preset or config.ini.
    SettingBindings bindings(const Changed& changed);

    // The turn the boxes show (turn_of: the rotation, then the mirror).
    Orientation turn() const;

    QComboBox* cmbRotate = nullptr;  // 0, 90, 180 or 270 degrees clockwise
    QComboBox* cmbFlip = nullptr;    // none, left to right, top to bottom

  signals:
    // The user changed one of the page's controls.
    void edited();
    // The turn shown changed, by the user, a preset or config.ini.
    void turned();
};

}  // namespace pixmerle::ui
