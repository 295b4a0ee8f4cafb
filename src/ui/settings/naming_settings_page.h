// The "命名" page of the more-settings dialog: the output name pattern, what a name that
// is taken does, whether an added folder brings its subfolders, and whether the outputs go
// beside their sources, each a setting of the
// table built from its row (setting_binding.h); by default the plain behaviour ({name},
// skip, subfolders in, the output folder).
#pragma once

#include <QString>
#include <QWidget>
#include <string_view>

#include "batch/run/output_name.h"
#include "ui/settings/setting_binding.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pixmerle::ui {

class NamingSettingsPage : public QWidget {
    Q_OBJECT

  public:
    explicit NamingSettingsPage(QWidget* parent);

    QLineEdit* edtNamePattern = nullptr;
    QComboBox* cmbIfExists = nullptr;   // 跳过 (skip), 添加编号 (number)
    QCheckBox* cbSubfolders = nullptr;  // 包含子文件夹, checked by default
    QCheckBox* cbBeside = nullptr;      // 保存到原图片所在的文件夹, off by default

    // Whether a folder added to the list brings the images of its subfolders too, or only
    // the files directly in it.
    bool include_subfolders() const;

    // Whether each output goes into its source's own folder, in place of the output folder.
    bool beside() const;

    // The naming as the controls hold it now; the pattern is not checked here.
    OutputNaming naming() const;

    // "name", "if-exists", "no-recursive" and "beside"; `changed` is called after a preset or
    // config.ini changed one, and namingChanged is told.
    SettingBindings bindings(const Changed& changed);

  signals:
    // The pattern, the choice or the place beside the sources changed (the list's
    // tooltips show the new names).
    void namingChanged();
    // The user changed one of the page's settings.
    void edited();
};

// The warning the window shows for `pattern`, which cannot name files for `problem`; an
// unknown token is named.
QString pattern_problem_warning(PatternProblem problem, std::string_view pattern);

// The warning for outputs beside their sources named as the sources (pattern_names_source).
QString source_name_beside_warning();

// The warning for a pattern with the size under a size limit
// (names_a_size_the_limit_may_change).
QString size_in_name_under_limit_warning();

}  // namespace pixmerle::ui
