#include "update/updater_file.h"

#include <QSaveFile>
#include <QString>
#include <system_error>

#include "base/error.h"

namespace pixmerle::update {

std::filesystem::path updater_path(const std::filesystem::path& app_folder) {
    return app_folder / "tessivaupdate.exe";
}

void save_updater(const std::filesystem::path& path, const QByteArray& bytes) {
    QSaveFile file(QString::fromStdU16String(path.u16string()));
    const bool written =
        file.open(QIODevice::WriteOnly) &&
        file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                            QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup |
                            QFileDevice::ReadOther | QFileDevice::ExeOther) &&
        file.write(bytes) == bytes.size() && file.commit();
    if (!written) throw Error(file.errorString().toStdString());
}

void remove_updater(const std::filesystem::path& path) noexcept {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace pixmerle::update
