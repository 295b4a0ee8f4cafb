/*
 * Builds the naming page as a form of four controls made from their setting rows. It reads them
 * back as the run's naming, subfolder and beside choices, and binds them for presets and
 * config.ini. Any user change sends edited; namingChanged goes out only for the pattern, the
 * if-exists choice and the beside box, which change output names. The subfolder box sends edited
 * alone. The file also holds the warning texts the window shows for patterns it cannot use.
 */
#include "ui/settings/naming_settings_page.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

#include "base/error.h"
#include "common/messages.h"
#include "ui/text/utf8_qstring.h"
#include "ui/text/window_catalogue.h"

namespace pixmerle::ui {
namespace {

// find_setting's result is dereferenced unchecked, so every name passed here must be a row of the
// setting table.
const SettingRow& row(std::string_view name) { return *find_setting(name); }

// The default pattern is a string_view, which need not end in a null, so its size is passed along
// with its data.
QString default_pattern() {
    return QString::fromLatin1(kDefaultNamePattern.data(),
                               static_cast<qsizetype>(kDefaultNamePattern.size()));
}

}  // namespace

NamingSettingsPage::NamingSettingsPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pgNaming"));
    auto* form = new QFormLayout(this);
    edtNamePattern = new QLineEdit(default_pattern(), this);
    edtNamePattern->setObjectName(QStringLiteral("edtNamePattern"));
    form->addRow(label_of(row("name")), edtNamePattern);
    auto* tokens =
        new QLabel(WindowText::tr("{name} 原文件名，{ext} 扩展名，{width}×{height} 新尺寸，\n"
                                  "{n} 列表序号（{n:4} 至少 4 位），{rule} 尺寸规则，\n"
                                  "{folder} 原文件所在文件夹，{camera} 相机型号，\n"
                                  "{date} 和 {time} 拍摄日期和时间（无 EXIF 时用文件时间；\n"
                                  "可写成 {date:%Y%m%d}）；未写 {ext} 时自动加上扩展名"),
                   this);
    form->addRow(QString(), tokens);
    cmbIfExists = make_choice_box(row("if-exists"), this, "cmbIfExists");
    form->addRow(label_of(row("if-exists")), cmbIfExists);
    cbSubfolders = new QCheckBox(label_of(row("no-recursive")), this);
    cbSubfolders->setObjectName(QStringLiteral("cbSubfolders"));
    // The box's meaning is the opposite of the --no-recursive row it takes its label from, so
    // checked (the default) means the option is not given.
    cbSubfolders->setChecked(true);
    form->addRow(QString(), cbSubfolders);
    cbBeside = new QCheckBox(label_of(row("beside")), this);
    cbBeside->setObjectName(QStringLiteral("cbBeside"));
    form->addRow(QString(), cbBeside);

    // The pattern counts as edited only when editing finishes, but namingChanged follows every
    // keystroke so the list's name tooltips stay current.
    connect(edtNamePattern, &QLineEdit::editingFinished, this, &NamingSettingsPage::edited);
    connect(edtNamePattern, &QLineEdit::textChanged, this, &NamingSettingsPage::namingChanged);
    connect(cmbIfExists, &QComboBox::activated, this, [this] {
        emit edited();
        emit namingChanged();
    });
    connect(cbSubfolders, &QCheckBox::clicked, this, &NamingSettingsPage::edited);
    connect(cbBeside, &QCheckBox::clicked, this, [this] {
        emit edited();
        emit namingChanged();
    });
}

bool NamingSettingsPage::include_subfolders() const { return cbSubfolders->isChecked(); }

bool NamingSettingsPage::beside() const { return cbBeside->isChecked(); }

// Any if-exists data other than "number" reads as Skip.
OutputNaming NamingSettingsPage::naming() const {
    return {edtNamePattern->text().toStdString(),
            cmbIfExists->currentData().toString() == QLatin1String("number") ? IfExists::Number
                                                                             : IfExists::Skip};
}

SettingBindings NamingSettingsPage::bindings(const Changed& changed) {
    // Changes from a preset or config.ini to the name, if-exists and beside settings also send
    // namingChanged, as user edits do. The subfolder binding gets the plain callback because it
    // does not alter names.
    const Changed told = [this, changed] {
        if (changed) changed();
        emit namingChanged();
    };
    return {bind_line_edit(row("name"), edtNamePattern, default_pattern(), told),
            bind_choice_box(row("if-exists"), cmbIfExists, told),
            bind_opposite_check_box(row("no-recursive"), cbSubfolders, changed),
            bind_check_box(row("beside"), cbBeside, told)};
}

QString source_name_beside_warning() {
    return WindowText::tr(
        "保存到原图片所在的文件夹时，文件名格式不能只是 {name}：修改后的图片会与原图片同名。"
        "请加上其他内容，例如 {name}_small。");
}

QString size_in_name_under_limit_warning() {
    return WindowText::tr(
        "文件名格式中的 {width} 和 {height} 不能与“每张图片不超过”同时使用："
        "为了符合大小限制，图片可能会比文件名所写的尺寸更小。");
}

QString pattern_problem_warning(PatternProblem problem, std::string_view pattern) {
    switch (problem) {
        case PatternProblem::Empty:
            return WindowText::tr("文件名格式不能为空。");
        case PatternProblem::Separator:
            return WindowText::tr("文件名格式不能包含“/”：文件只能保存在它自己的文件夹中。");
        case PatternProblem::ParentFolder:
            return WindowText::tr("文件名格式不能包含“..”。");
        case PatternProblem::Control:
            return WindowText::tr("文件名格式不能包含控制字符。");
        // The unrecognised token is quoted from the pattern; if unknown_token finds none, the
        // quote is left empty.
        case PatternProblem::UnknownToken:
            return WindowText::tr(
                       "文件名格式中的“%1”无法识别：只能使用 {name}、{ext}、{width}、{height}、{n} 或 "
                       "{n:位数}、{rule}、{folder}、{date} 或 {date:格式}、{time} 或 {time:格式} 和 "
                       "{camera}；格式可用 %Y %y %m %d %e %j %H %I %M %S %p %a %A %b %B。")
                .arg(qt_text(unknown_token(pattern).value_or(std::string())));
        case PatternProblem::UnclosedBrace:
            return WindowText::tr("文件名格式中的“{”和“}”必须成对出现。");
    }
    return {};
}

}  // namespace pixmerle::ui
