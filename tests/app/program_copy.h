// The program (the shipped entry with message boxes that log themselves), copied into a
// folder of its own so its config.ini and its session lock (XDG_RUNTIME_DIR) belong to the
// test alone.
#pragma once

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <filesystem>

namespace pixmerle::app_test {

class ProgramCopy {
  public:
    ProgramCopy() {
        std::filesystem::create_directory(runtime_dir());
        std::filesystem::permissions(runtime_dir(), std::filesystem::perms::owner_all);
        std::filesystem::copy_file(PIXMERLE_PROGRAM, program());
    }

    std::filesystem::path folder() const { return dir_.path().toStdString(); }
    std::filesystem::path program() const { return folder() / "pixmerle"; }
    std::filesystem::path runtime_dir() const { return folder() / "run"; }
    std::filesystem::path lock_file() const { return runtime_dir() / "Tessiva.exe.lock"; }

    // Starts a copy on `platform` with `arguments`; its message boxes are logged to
    // `box_log` and closed.
    void start(QProcess& process, const std::filesystem::path& box_log,
               const QString& platform = QStringLiteral("offscreen"),
               const QStringList& arguments = {}) const {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("XDG_RUNTIME_DIR", QString::fromStdString(runtime_dir().string()));
        environment.insert("QT_QPA_PLATFORM", platform);
        environment.insert("PIXMERLE_TEST_MESSAGE_LOG", QString::fromStdString(box_log.string()));
        process.setProcessEnvironment(environment);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QString::fromStdString(program().string()), arguments);
    }

    // True when some process holds the session lock (a lock we could take is released
    // again at once).
    bool lock_is_held() const {
        const int fd = ::open(lock_file().c_str(), O_RDWR | O_CLOEXEC);
        if (fd < 0) return false;
        const bool held = ::flock(fd, LOCK_EX | LOCK_NB) != 0;
        ::close(fd);
        return held;
    }

  private:
    QTemporaryDir dir_;
};

}  // namespace pixmerle::app_test
