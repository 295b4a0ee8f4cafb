#include "app/program.h"

#include <QApplication>
#include <cstdio>
#include <optional>
#include <system_error>

#include "app/file_handoff.h"
#include "app/termination_watch.h"
#include "base/error.h"
#include "common/interface_language.h"
#include "common/settings_file.h"
#include "platform/default_handler.h"
#include "platform/instance_lock.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/list/path_bytes.h"
#include "ui/text/window_catalogue.h"
#include "ui/text/window_language.h"
#include "ui/window/main_window.h"
#include "update/main_window_update.h"

namespace pixmerle::app {
namespace {

constexpr char kLockName[] = "Tessiva.exe";
constexpr char kAlreadyRunning[] = QT_TRANSLATE_NOOP("Pixmerle", "应用程序已经运行。 ");
constexpr char kSettingsUnreadable[] =
    QT_TRANSLATE_NOOP("Pixmerle", "无法读取设置文件，本次使用默认设置启动，该文件保持不变。\n");

// Anything but another running copy lets the start go on: a lock that cannot be set up
// must not keep the user from working, but it is said, since two windows may then run.
bool another_copy_runs(std::optional<InstanceLock>& lock, std::filesystem::path& lock_file) {
    try {
        lock_file = session_lock_file(kLockName);
        lock.emplace(lock_file);
    } catch (const Error& error) {
        std::fprintf(stderr, "pixmerle: %s; starting without the check for a running copy\n",
                     error.what());
        return false;
    }
    return lock->state() == LockState::HeldByAnother;
}

// The files named after the program's name, made absolute against this start's folder
// (the running copy may have another), their bytes kept as they are (ui/list/path_bytes.h).
QStringList command_line_files(int argc, char** argv) {
    QStringList files;
    for (int i = 1; i < argc; ++i) {
        std::error_code ignored;
        const std::filesystem::path absolute = std::filesystem::absolute(argv[i], ignored);
        std::filesystem::path clean = absolute.lexically_normal();
        if (clean.has_relative_path() && !clean.has_filename()) clean = clean.parent_path();
        files << ui::path_text(clean);
    }
    return files;
}

}  // namespace

int run_program(int argc, char** argv, MessageSink& sink) {
    // Qt reads only the program's name: the program takes no options of its own or Qt's.
    static int qt_argc = 1;
    static char* qt_argv[] = {argv[0], nullptr};
    QApplication application(qt_argc, qt_argv);
    // Before any file is written: a kill must not leave hidden temporary files behind.
    std::optional<TerminationWatch> termination;
    try {
        termination.emplace();
    } catch (const std::system_error&) {
        // Without it the program still works; the next run removes what a kill leaves.
    }
    // The settings are read first: they may choose the language of every text shown.
    TDM DM;
    std::optional<std::string> settings_failure;
    try {
        DM.DataModuleCreate();
    } catch (const Error& error) {
        settings_failure = error.what();
    }
    ui::use_window_language(application,
                            settings_failure ? std::nullopt : DM.setting(kLanguageKey));
    set_message_sink(&sink);
    const QStringList files = command_line_files(argc, argv);

    std::optional<InstanceLock> lock;
    std::filesystem::path lock_file;
    if (another_copy_runs(lock, lock_file)) {
        // Handed over even when empty: the running copy then comes to the front.
        const bool handed = hand_over_files(handoff_socket_path(lock_file), files);
        if (files.isEmpty() || !handed) {
            ShowInfo(ui::WindowText::tr(kAlreadyRunning).toStdString());
        }
        return 0;
    }

    // Listening from the moment the lock is ours, so a second start that finds the lock
    // held can hand its files over; they arrive once the event loop runs.
    FileHandoffServer handoff;
    if (lock && lock->state() == LockState::Owned) handoff.listen(handoff_socket_path(lock_file));

    if (settings_failure) {
        ShowError(*settings_failure);
        return 1;
    }
    // A signal while a start-up box was open ends the program here.
    const auto signalled = [&termination] {
        return termination ? termination->status() : std::nullopt;
    };
    if (DM.SettingsProblem) {
        ShowWarning(ui::WindowText::tr(kSettingsUnreadable).toStdString() + *DM.SettingsProblem);
        if (const std::optional<int> status = signalled()) return *status;
    }

    ui::QtFileDialogs dialogs;
    ui::TfrmMain frmMain({DM, dialogs, PIXMERLE_PRODUCT_URL, &open_with_default_handler});
    update::attach_update_agent(frmMain, update::program_update_settings(DM.AppPath));

    QObject::connect(&handoff, &FileHandoffServer::filesArrived, &frmMain,
                     [&frmMain](const QStringList& handed) {
                         frmMain.add_files(handed);
                         frmMain.bring_to_front();
                     });

    // Shown first: a box about the files comes over the window.
    frmMain.show();
    frmMain.add_files(files);
    if (const std::optional<int> status = signalled()) return *status;
    return application.exec();
}

}  // namespace pixmerle::app
