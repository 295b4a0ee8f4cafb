#include "ui/settings/output_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <charconv>

#include "base/error.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {
namespace {

constexpr std::uint64_t kKilobyte = 1024;

std::optional<int> whole_number(const std::string& text) {
    int value = 0;
    const auto [end, status] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || status != std::errc{} || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

template <class Widget>
Widget* named(Widget* widget, const char* name) {
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QSpinBox* spin_box(QWidget* parent, const char* name, int low, int high, int value) {
    auto* box = named(new QSpinBox(parent), name);
    box->setRange(low, high);
    box->setValue(value);
    return box;
}

// A spin box as an option: nullopt at `standard`.
OptionBinding spin_binding(const char* option, QSpinBox* box, int standard) {
    return {option,
            [box, standard]() -> std::optional<std::string> {
                if (box->value() == standard) return std::nullopt;
                return std::to_string(box->value());
            },
            [box](const std::string& value) {
                const std::optional<int> number = whole_number(value);
                if (!number || *number < box->minimum() || *number > box->maximum()) return false;
                box->setValue(*number);
                return true;
            },
            [box, standard] { box->setValue(standard); }};
}

// A check box as an option without a value.
OptionBinding flag_binding(const char* option, QCheckBox* box) {
    return {option,
            [box]() -> std::optional<std::string> {
                if (!box->isChecked()) return std::nullopt;
                return std::string();
            },
            [box](const std::string& value) {
                if (!value.empty()) return false;
                box->setChecked(true);
                return true;
            },
            [box] { box->setChecked(false); }};
}

// A combo box whose items carry the option's values as data; the first is the default.
OptionBinding combo_binding(const char* option, QComboBox* box) {
    return {option,
            [box]() -> std::optional<std::string> {
                if (box->currentIndex() <= 0) return std::nullopt;
                return box->currentData().toString().toStdString();
            },
            [box](const std::string& value) {
                const int index = box->findData(QString::fromStdString(value));
                if (index < 0) return false;
                box->setCurrentIndex(index);
                return true;
            },
            [box] { box->setCurrentIndex(0); }};
}

QComboBox* combo(QWidget* parent, const char* name,
                 std::initializer_list<std::pair<const char*, const char*>> items) {
    auto* box = named(new QComboBox(parent), name);
    for (const auto& [text, value] : items)
        box->addItem(WindowText::tr(text), QString::fromLatin1(value));
    return box;
}

}  // namespace

OutputSettingsPage::OutputSettingsPage(const TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("pgOutputSettings"));
    spnQuality = spin_box(this, "spnQuality", EncodeSettings::kMinQuality,
                          EncodeSettings::kMaxQuality, EncodeSettings::kDefaultQuality);
    cmbSubsampling = combo(this, "cmbSubsampling",
                           {{QT_TRANSLATE_NOOP("Pixmerle", "4:2:0（照片）"), "420"},
                            {QT_TRANSLATE_NOOP("Pixmerle", "4:4:4（截图、彩色文字）"), "444"}});
    cbProgressive = named(new QCheckBox(WindowText::tr("渐进式 JPEG"), this), "cbProgressive");
    cbLossless = named(new QCheckBox(WindowText::tr("WebP 无损压缩"), this), "cbLossless");
    spnPngLevel = spin_box(this, "spnPngLevel", 0, EncodeSettings::kMaxPngLevel,
                           EncodeSettings::kMaxPngLevel);
    cmbTiffCompression = combo(this, "cmbTiffCompression",
                               {{"LZW", "lzw"},
                                {"Deflate", "deflate"},
                                {QT_TRANSLATE_NOOP("Pixmerle", "不压缩"), "none"}});
    cbMaxSize = named(new QCheckBox(WindowText::tr("每张图片不超过"), this), "cbMaxSize");
    spnMaxSizeKb = spin_box(this, "spnMaxSizeKb", 1, 1024 * 1024, 500);
    spnMaxSizeKb->setSuffix(QStringLiteral(" KB"));
    spnMinQuality = spin_box(this, "spnMinQuality", EncodeSettings::kMinQuality,
                             EncodeSettings::kMaxQuality, SizeLimit::kDefaultMinQuality);

    auto* form = new QFormLayout(this);
    form->addRow(WindowText::tr("JPEG、WebP、HEIC、AVIF 质量"), spnQuality);
    form->addRow(WindowText::tr("JPEG 色度采样"), cmbSubsampling);
    form->addRow(QString(), cbProgressive);
    form->addRow(QString(), cbLossless);
    form->addRow(WindowText::tr("PNG 压缩级别"), spnPngLevel);
    form->addRow(WindowText::tr("TIFF 压缩"), cmbTiffCompression);
    form->addRow(cbMaxSize, spnMaxSizeKb);
    form->addRow(WindowText::tr("为此最低质量"), spnMinQuality);

    // The size limit's value, as --max-size writes it: a number of KB.
    OptionBinding max_size{
        "max-size",
        [this]() -> std::optional<std::string> {
            if (!cbMaxSize->isChecked()) return std::nullopt;
            return std::to_string(spnMaxSizeKb->value()) + "K";
        },
        [this](const std::string& value) {
            if (value.empty() || (value.back() != 'K' && value.back() != 'k')) return false;
            const std::optional<int> kb = whole_number(value.substr(0, value.size() - 1));
            if (!kb || *kb < spnMaxSizeKb->minimum() || *kb > spnMaxSizeKb->maximum()) return false;
            cbMaxSize->setChecked(true);
            spnMaxSizeKb->setValue(*kb);
            return true;
        },
        [this] {
            cbMaxSize->setChecked(false);
            spnMaxSizeKb->setValue(500);
        }};
    bindings_ = {spin_binding("quality", spnQuality, EncodeSettings::kDefaultQuality),
                 combo_binding("subsampling", cmbSubsampling),
                 flag_binding("progressive", cbProgressive),
                 flag_binding("lossless", cbLossless),
                 spin_binding("png-level", spnPngLevel, EncodeSettings::kMaxPngLevel),
                 combo_binding("tiff-compression", cmbTiffCompression),
                 max_size,
                 spin_binding("min-quality", spnMinQuality, SizeLimit::kDefaultMinQuality)};

    for (const OptionBinding& binding : bindings_)
        apply_remembered(binding, dm_.setting(binding.option).value_or(""));
    const auto remember_all = [this] { this->remember_all(); };
    for (QSpinBox* box : {spnQuality, spnPngLevel, spnMaxSizeKb, spnMinQuality})
        connect(box, &QSpinBox::editingFinished, this, remember_all);
    for (QComboBox* box : {cmbSubsampling, cmbTiffCompression})
        connect(box, &QComboBox::activated, this, remember_all);
    for (QCheckBox* box : {cbProgressive, cbLossless, cbMaxSize})
        connect(box, &QCheckBox::clicked, this, remember_all);
    const auto enable_limit = [this] {
        spnMaxSizeKb->setEnabled(cbMaxSize->isChecked());
        spnMinQuality->setEnabled(cbMaxSize->isChecked());
    };
    connect(cbMaxSize, &QCheckBox::toggled, this, enable_limit);
    enable_limit();
}

void OutputSettingsPage::read_into(ImageSettings& settings) const {
    EncodeSettings& encode = settings.encode;
    encode.quality = spnQuality->value();
    encode.subsampling =
        cmbSubsampling->currentIndex() == 1 ? ChromaSubsampling::Full : ChromaSubsampling::Half;
    encode.progressive = cbProgressive->isChecked();
    if (cbLossless->isChecked()) encode.lossless = true;
    encode.png_level = spnPngLevel->value();
    static constexpr TiffCompression kCompressions[] = {
        TiffCompression::Lzw, TiffCompression::Deflate, TiffCompression::None};
    encode.tiff_compression = kCompressions[std::max(0, cmbTiffCompression->currentIndex())];
    if (cbMaxSize->isChecked())
        settings.size_limit = SizeLimit{
            static_cast<std::uint64_t>(spnMaxSizeKb->value()) * kKilobyte, spnMinQuality->value()};
}

void OutputSettingsPage::remember_all() const {
    for (const OptionBinding& binding : bindings_) remember(binding);
}

void OutputSettingsPage::remember(const OptionBinding& binding) const {
    const std::string text = remembered_text(binding);
    if (dm_.setting(binding.option).value_or("") == text) return;
    try {
        dm_.write_setting(binding.option, text);
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

}  // namespace pixmerle::ui
