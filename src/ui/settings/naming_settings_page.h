// The "命名" page of the more-settings dialog: the output name pattern, what a name that
// is taken does, and whether an added folder brings its subfolders. All three are
// remembered in config.ini (cfg/name_pattern, cfg/if_exists, cfg/recursive: "off" when
// subfolders are left out) as soon as they change, and read back when the page is built;
// with nothing remembered they are the plain behaviour ({name}, skip, subfolders in). The
// first two are also the options --name and --if-exists of presets (bindings()); the
// third is the command line's --no-recursive, which concerns what is added, not a run.
#pragma once

#include <QString>
#include <QWidget>

#include "batch/run/output_name.h"
#include "ui/settings/option_binding.h"

class QCheckBox;
class QComboBox;
class QLineEdit;

namespace pixmerle {
class TDM;
}

namespace pixmerle::ui {

class NamingSettingsPage : public QWidget {
    Q_OBJECT

  public:
    NamingSettingsPage(const TDM& dm, QWidget* parent);

    QLineEdit* edtNamePattern = nullptr;
    QComboBox* cmbIfExists = nullptr;   // 跳过 (skip), 添加编号 (number)
    QCheckBox* cbSubfolders = nullptr;  // 包含子文件夹, checked by default

    // Whether a folder added to the list brings the images of its subfolders too, or only
    // the files directly in it.
    bool include_subfolders() const;

    // The naming as the controls hold it now; the pattern is not checked here.
    OutputNaming naming() const;

    // "name" and "if-exists" (option_binding.h): applying or resetting one remembers it and
    // tells namingChanged, as the user's own change does. A pattern that cannot name files
    // is refused.
    OptionBindings bindings();

  signals:
    // The pattern or the choice changed (the list's tooltips show the new names).
    void namingChanged();

  private:
    void remember() const;
    void changed_by_preset();
    const TDM& dm_;
};

// The warning the window shows for a pattern that cannot name files.
QString pattern_problem_warning(PatternProblem problem);

// The warning for a pattern with the size under a size limit
// (names_a_size_the_limit_may_change).
QString size_in_name_under_limit_warning();

}  // namespace pixmerle::ui
