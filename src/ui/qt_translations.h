// Qt's own texts (file dialogs, the OK/Cancel/Yes/No buttons) in Simplified Chinese, like
// the rest of the window, whatever the system's locale.
#pragma once

class QCoreApplication;

namespace pixmerle::ui {

// Installs Qt's zh_CN translations (from Qt's translations folder) into `application`.
// False, and Qt's English texts stay, when they are not installed on this system.
bool install_chinese_qt_texts(QCoreApplication& application);

}  // namespace pixmerle::ui
