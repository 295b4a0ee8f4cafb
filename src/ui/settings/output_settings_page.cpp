/*
 * Builds the output-quality page from its setting rows, except the size limit: a check box and a
 * KB spin box built here. The constructor lays all of them out in one form and sends edited on
 * user changes. It also keeps the KB and minimum-quality boxes enabled only while the limit is
 * checked. The limit's binding is written here because the option's value is a byte size while the
 * box holds kilobytes.
 */
#include "ui/settings/output_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QSpinBox>

namespace pixmerle::ui {
namespace {

// The size limit's box shows KB: 500 KB until the user picks another.
constexpr int kStandardLimitKb = 500;
// The KB box's ceiling: 1,048,576 KB, which is 1 GiB.
constexpr int kMaxLimitKb = 1024 * 1024;

// Each name passed must be a row of the table, since find_setting's result is dereferenced
// unchecked.
const SettingRow& row(std::string_view name) { return *find_setting(name); }

QCheckBox* check_box(const SettingRow& setting, QWidget* parent, const char* name) {
    auto* box = new QCheckBox(label_of(setting), parent);
    box->setObjectName(QString::fromLatin1(name));
    return box;
}

}  // namespace

OutputSettingsPage::OutputSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgOutputSettings"));
    spnQuality = make_number_box(row("quality"), this, "spnQuality");
    cmbSubsampling = make_choice_box(row("subsampling"), this, "cmbSubsampling");
    cbProgressive = check_box(row("progressive"), this, "cbProgressive");
    cbLossless = check_box(row("lossless"), this, "cbLossless");
    spnPngLevel = make_number_box(row("png-level"), this, "spnPngLevel");
    cmbTiffCompression = make_choice_box(row("tiff-compression"), this, "cmbTiffCompression");
    cbMaxSize = check_box(row("max-size"), this, "cbMaxSize");
    spnMaxSizeKb = new QSpinBox(this);
    spnMaxSizeKb->setObjectName(QStringLiteral("spnMaxSizeKb"));
    spnMaxSizeKb->setRange(1, kMaxLimitKb);
    spnMaxSizeKb->setValue(kStandardLimitKb);
    spnMaxSizeKb->setSuffix(QStringLiteral(" KB"));
    spnMinQuality = make_number_box(row("min-quality"), this, "spnMinQuality");

    auto* form = new QFormLayout(this);
    form->addRow(label_of(row("quality")), spnQuality);
    form->addRow(label_of(row("subsampling")), cmbSubsampling);
    form->addRow(QString(), cbProgressive);
    form->addRow(QString(), cbLossless);
    form->addRow(label_of(row("png-level")), spnPngLevel);
    form->addRow(label_of(row("tiff-compression")), cmbTiffCompression);
    form->addRow(cbMaxSize, spnMaxSizeKb);
    form->addRow(label_of(row("min-quality")), spnMinQuality);

    // Spin boxes report on editingFinished, so typing a number sends edited once rather than at
    // each digit.
    for (QSpinBox* box : {spnQuality, spnPngLevel, spnMaxSizeKb, spnMinQuality})
        connect(box, &QSpinBox::editingFinished, this, &OutputSettingsPage::edited);
    for (QComboBox* box : {cmbSubsampling, cmbTiffCompression})
        connect(box, &QComboBox::activated, this, &OutputSettingsPage::edited);
    // clicked is used rather than toggled so that setChecked from a binding does not count as a
    // user edit.
    for (QCheckBox* box : {cbProgressive, cbLossless, cbMaxSize})
        connect(box, &QCheckBox::clicked, this, &OutputSettingsPage::edited);
    const auto enable_limit = [this] {
        spnMaxSizeKb->setEnabled(cbMaxSize->isChecked());
        spnMinQuality->setEnabled(cbMaxSize->isChecked());
    };
    connect(cbMaxSize, &QCheckBox::toggled, this, enable_limit);
    // Run once so that both boxes start disabled, matching the unchecked limit.
    enable_limit();
}

SettingBindings OutputSettingsPage::bindings(const Changed& changed) {
    const SettingRow& max_size = row("max-size");
    // The box holds whole KB, as --max-size writes them.
    const SettingBinding limit{
        &max_size,
        [this]() -> std::optional<std::string> {
            if (!cbMaxSize->isChecked()) return std::nullopt;
            // The value is written as whole KB with a K suffix: 500 in the box gives "500K".
            return std::to_string(spnMaxSizeKb->value()) + "K";
        },
        [this, &max_size, changed](const std::string& value) {
            // The row's own setter parses the value into a scratch RunSettings, so the same syntax
            // as --max-size is accepted.
            RunSettings taken;
            if (!takes(max_size, value)) return false;
            max_size.set(taken, value);
            const std::uint64_t bytes = taken.image.size_limit->max_bytes;
            // Only sizes the box can show are taken. For example, 1536 bytes is 1.5 KB and is
            // refused, and anything above kMaxLimitKb KB is refused rather than clamped.
            if (bytes % 1024 != 0 || bytes / 1024 > static_cast<std::uint64_t>(kMaxLimitKb))
                return false;
            // Checking the box also enables the KB and minimum-quality boxes through the toggled
            // connection.
            cbMaxSize->setChecked(true);
            spnMaxSizeKb->setValue(static_cast<int>(bytes / 1024));
            if (changed) changed();
            return true;
        },
        [this, changed] {
            // The reset puts the box back to 500 KB, so a later check starts from the standard
            // limit.
            cbMaxSize->setChecked(false);
            spnMaxSizeKb->setValue(kStandardLimitKb);
            if (changed) changed();
        }};
    return {bind_number_box(row("quality"), spnQuality, changed),
            bind_choice_box(row("subsampling"), cmbSubsampling, changed),
            bind_check_box(row("progressive"), cbProgressive, changed),
            bind_check_box(row("lossless"), cbLossless, changed),
            bind_number_box(row("png-level"), spnPngLevel, changed),
            bind_choice_box(row("tiff-compression"), cmbTiffCompression, changed),
            limit,
            bind_number_box(row("min-quality"), spnMinQuality, changed)};
}

}  // namespace pixmerle::ui
