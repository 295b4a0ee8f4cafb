#include "ui/settings/naming_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "base/error.h"
#include "common/messages.h"
#include "common/settings_file.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {
namespace {

constexpr char kPatternKey[] = "name_pattern";
constexpr char kIfExistsKey[] = "if_exists";
constexpr char kSkipValue[] = "skip";
constexpr char kNumberValue[] = "number";
constexpr char kRecursiveKey[] = "recursive";
constexpr char kTopLevelOnlyValue[] = "off";

}  // namespace

NamingSettingsPage::NamingSettingsPage(const TDM& dm, QWidget* parent) : QWidget(parent), dm_(dm) {
    setObjectName(QStringLiteral("pgNaming"));
    auto* form = new QFormLayout(this);
    edtNamePattern = new QLineEdit(this);
    edtNamePattern->setObjectName(QStringLiteral("edtNamePattern"));
    edtNamePattern->setText(
        QString::fromStdString(dm.setting(kPatternKey).value_or(std::string(kDefaultNamePattern))));
    form->addRow(WindowText::tr("文件名格式"), edtNamePattern);
    auto* tokens =
        new QLabel(WindowText::tr("{name} 原文件名，{ext} 扩展名，{width}×{height} 新尺寸，\n"
                                  "{n} 列表序号，{rule} 尺寸规则；未写 {ext} 时自动加上扩展名"),
                   this);
    form->addRow(QString(), tokens);
    cmbIfExists = new QComboBox(this);
    cmbIfExists->setObjectName(QStringLiteral("cmbIfExists"));
    cmbIfExists->addItem(WindowText::tr("跳过"), QString::fromLatin1(kSkipValue));
    cmbIfExists->addItem(WindowText::tr("添加编号，如 IMG_0001 (2).jpg"),
                         QString::fromLatin1(kNumberValue));
    cmbIfExists->setCurrentIndex(
        dm.setting(kIfExistsKey) == std::optional<std::string>(kNumberValue) ? 1 : 0);
    form->addRow(WindowText::tr("同名文件"), cmbIfExists);
    cbSubfolders = new QCheckBox(WindowText::tr("包含子文件夹"), this);
    cbSubfolders->setObjectName(QStringLiteral("cbSubfolders"));
    cbSubfolders->setChecked(dm.setting(kRecursiveKey) !=
                             std::optional<std::string>(kTopLevelOnlyValue));
    form->addRow(QString(), cbSubfolders);

    connect(edtNamePattern, &QLineEdit::editingFinished, this, [this] { remember(); });
    connect(edtNamePattern, &QLineEdit::textChanged, this, &NamingSettingsPage::namingChanged);
    connect(cmbIfExists, &QComboBox::activated, this, [this] {
        remember();
        emit namingChanged();
    });
    connect(cbSubfolders, &QCheckBox::toggled, this, [this] { remember(); });
}

bool NamingSettingsPage::include_subfolders() const { return cbSubfolders->isChecked(); }

OutputNaming NamingSettingsPage::naming() const {
    return {edtNamePattern->text().toStdString(),
            cmbIfExists->currentData().toString() == QLatin1String(kNumberValue) ? IfExists::Number
                                                                                 : IfExists::Skip};
}

OptionBindings NamingSettingsPage::bindings() {
    return {
        {"name",
         [this]() -> std::optional<std::string> {
             const std::string pattern = edtNamePattern->text().toStdString();
             if (pattern == kDefaultNamePattern) return std::nullopt;
             return pattern;
         },
         [this](const std::string& value) {
             if (pattern_problem(value)) return false;
             edtNamePattern->setText(QString::fromStdString(value));
             changed_by_preset();
             return true;
         },
         [this] {
             edtNamePattern->setText(QString::fromLatin1(
                 kDefaultNamePattern.data(), static_cast<qsizetype>(kDefaultNamePattern.size())));
             changed_by_preset();
         }},
        {"if-exists",
         [this]() -> std::optional<std::string> {
             if (naming().if_exists != IfExists::Number) return std::nullopt;
             return std::string(kNumberValue);
         },
         [this](const std::string& value) {
             if (value != kSkipValue && value != kNumberValue) return false;
             cmbIfExists->setCurrentIndex(value == kNumberValue ? 1 : 0);
             changed_by_preset();
             return true;
         },
         [this] {
             cmbIfExists->setCurrentIndex(0);
             changed_by_preset();
         }},
    };
}

void NamingSettingsPage::changed_by_preset() {
    remember();
    emit namingChanged();
}

void NamingSettingsPage::remember() const {
    try {
        dm_.write_setting(kPatternKey, edtNamePattern->text().toStdString());
        dm_.write_setting(kIfExistsKey, cmbIfExists->currentData().toString().toStdString());
        dm_.write_setting(kRecursiveKey, cbSubfolders->isChecked() ? "" : kTopLevelOnlyValue);
    } catch (const Error& error) {
        ShowError(std::string(kErrorPrefix) + error.what());
    }
}

QString size_in_name_under_limit_warning() {
    return WindowText::tr(
        "文件名格式中的 {width} 和 {height} 不能与“每张图片不超过”同时使用："
        "为了符合大小限制，图片可能会比文件名所写的尺寸更小。");
}

QString pattern_problem_warning(PatternProblem problem) {
    switch (problem) {
        case PatternProblem::Empty:
            return WindowText::tr("文件名格式不能为空。");
        case PatternProblem::Separator:
            return WindowText::tr("文件名格式不能包含“/”：文件只能保存在它自己的文件夹中。");
        case PatternProblem::ParentFolder:
            return WindowText::tr("文件名格式不能包含“..”。");
        case PatternProblem::Control:
            return WindowText::tr("文件名格式不能包含控制字符。");
        case PatternProblem::UnknownToken:
            return WindowText::tr(
                "文件名格式只能使用 {name}、{ext}、{width}、{height}、{n} 和 {rule}。");
        case PatternProblem::UnclosedBrace:
            return WindowText::tr("文件名格式中的“{”和“}”必须成对出现。");
    }
    return {};
}

}  // namespace pixmerle::ui
