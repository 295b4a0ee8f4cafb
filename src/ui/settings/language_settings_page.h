// The "语言" page of the more-settings dialog: the language of the window and of its boxes,
// remembered in config.ini as cfg/language ("zh_CN", "en", or empty to follow the locale:
// common/interface_language.h) as soon as it changes, and in effect from the next start.
#pragma once

#include <QWidget>

class QComboBox;

namespace pixmerle {
class TDM;
}

namespace pixmerle::ui {

class LanguageSettingsPage : public QWidget {
    Q_OBJECT

  public:
    LanguageSettingsPage(const TDM& dm, QWidget* parent);

    // "跟随系统" (stored empty), "中文" (zh_CN), "English" (en); each language named in itself.
    QComboBox* cmbLanguage = nullptr;

  private:
    void remember() const;
    const TDM& dm_;
};

}  // namespace pixmerle::ui
