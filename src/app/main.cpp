// The program entry: one copy per user session, then the data module, then the main
// window and the event loop. Command-line arguments are ignored.
#include <QApplication>
#include <optional>

#include "base/error.h"
#include "common/data_module.h"
#include "common/messages.h"
#include "platform/default_handler.h"
#include "platform/instance_lock.h"
#include "ui/file_dialogs.h"
#include "ui/main_window.h"
#include "ui/message_box_sink.h"
#include "update/main_window_update.h"

namespace {

constexpr char kLockName[] = "Tessiva.exe";
constexpr char kAlreadyRunning[] = "应用程序已经运行。 ";
// Black-box tests of the program set this to a file: boxes are logged there and closed
// at once instead of waiting for a user.
constexpr char kMessageLogVariable[] = "PIXMERLE_TEST_MESSAGE_LOG";

pixmerle::ui::QMessageBoxSink make_message_sink() {
    const QByteArray log = qgetenv(kMessageLogVariable);
    if (log.isEmpty()) return {};
    return pixmerle::ui::QMessageBoxSink(log.toStdString());
}

// Anything but another running copy lets the start go on: a lock that cannot be set up
// must not keep the user from working.
bool another_copy_runs(std::optional<pixmerle::InstanceLock>& lock) {
    try {
        lock.emplace(pixmerle::session_lock_file(kLockName));
    } catch (const pixmerle::Error&) {
        return false;
    }
    return lock->state() == pixmerle::LockState::HeldByAnother;
}

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    pixmerle::ui::QMessageBoxSink sink = make_message_sink();
    pixmerle::set_message_sink(&sink);

    std::optional<pixmerle::InstanceLock> lock;
    if (another_copy_runs(lock)) {
        pixmerle::ShowInfo(kAlreadyRunning);
        return 0;
    }

    pixmerle::TDM DM;
    try {
        DM.DataModuleCreate();
    } catch (const pixmerle::Error& error) {
        pixmerle::ShowError(error.what());
        return 1;
    }

    pixmerle::ui::QtFileDialogs dialogs;
    pixmerle::ui::TfrmMain frmMain(
        {DM, dialogs, PIXMERLE_PRODUCT_URL, &pixmerle::open_with_default_handler});

    pixmerle::update::attach_update_agent(frmMain,
                                          pixmerle::update::program_update_settings(DM.AppPath));

    frmMain.show();
    return app.exec();
}
