/*
 * Builds the language page: a combo box whose item data is the text stored in the settings file,
 * preselected from that file and written back each time the user picks an item.
 */
#include "ui/settings/language_settings_page.h"

#include <QComboBox>
#include <QFormLayout>
#include <QLabel>

#include "base/error.h"
#include "common/interface_language.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {

LanguageSettingsPage::LanguageSettingsPage(const TDM& dm, QWidget* parent)
    : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("pgLanguage"));
    auto* form = new QFormLayout(this);
    cmbLanguage = new QComboBox(this);
    cmbLanguage->setObjectName(QStringLiteral("cmbLanguage"));
    cmbLanguage->addItem(WindowText::tr("跟随系统"), QString());
    cmbLanguage->addItem(QStringLiteral("中文"), qt_text(kChineseSetting));
    cmbLanguage->addItem(QStringLiteral("English"), qt_text(kEnglishSetting));
    // A stored value matching no item's data gives -1, so the first item, following the system, is
    // shown.
    const int stored = cmbLanguage->findData(qt_text(dm.setting(kLanguageKey).value_or("")));
    cmbLanguage->setCurrentIndex(stored < 0 ? 0 : stored);
    form->addRow(WindowText::tr("界面语言"), cmbLanguage);
    form->addRow(QString(), new QLabel(WindowText::tr("下次启动时生效。"), this));
    // activated fires only on a user's choice, not on the setCurrentIndex above, so building the
    // page writes nothing.
    connect(cmbLanguage, &QComboBox::activated, this, [this] { remember(); });
}

void LanguageSettingsPage::remember() const {
    try {
        // A failed write is shown in an error box with the usual prefix instead of leaving the
        // slot; the combo box keeps the new choice.
        dm_.write_setting(kLanguageKey, cmbLanguage->currentData().toString().toStdString());
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

}  // namespace pixmerle::ui
