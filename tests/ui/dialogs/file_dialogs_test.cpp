#include "ui/dialogs/file_dialogs.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>

#include "ui/list/path_bytes.h"

namespace pixmerle::ui {
namespace {

namespace fs = std::filesystem;

class FileDialogNames : public ::testing::Test {
  protected:
    // Creates `relative` (bytes) under the test folder, as a folder when it ends in '/'.
    fs::path make(const std::string& relative) {
        const fs::path path = root_ / relative;
        if (relative.ends_with('/')) {
            fs::create_directories(path);
        } else {
            fs::create_directories(path.parent_path());
            std::ofstream(path) << "x";
        }
        return path;
    }
    // The path as Qt's dialogs read it: each stray byte already replaced.
    static QString as_qt_reads(const fs::path& path) { return QFile::decodeName(path.c_str()); }

    // Qt cannot remove names that are not UTF-8, so the folder goes through the file system.
    void TearDown() override { fs::remove_all(root_); }

    QTemporaryDir dir_;
    fs::path root_ = fs::path(dir_.path().toStdString());
};

TEST_F(FileDialogNames, ReplacedBytesAreFoundAgainInTheFolder) {
    const fs::path file = make("bad\xffname.png");
    const fs::path nested = make("out\xfe/in\xfd.png");
    make("dir\xfc/");
    const fs::path folder = root_ / "dir\xfc";
    const fs::path valid = make("照片\xef\xbf\xbd.png");  // a real U+FFFD stays as it is
    for (const fs::path& path : {file, nested, folder, valid}) {
        SCOPED_TRACE(path.native());
        EXPECT_EQ(to_fs_path(path_from_qt(as_qt_reads(path))), path);
    }
}

TEST_F(FileDialogNames, ANameMatchingNoEntryOrSeveralStaysAsQtGaveIt) {
    const fs::path first = make("twin\xff.png");
    make("twin\xfe.png");
    const QString ambiguous = as_qt_reads(first);
    EXPECT_EQ(path_from_qt(ambiguous), ambiguous);
    const QString missing = as_qt_reads(root_ / "gone\xff.png");
    EXPECT_EQ(path_from_qt(missing), missing);
}

// The file dialog on screen, if any.
QFileDialog* shown_file_dialog() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* dialog = qobject_cast<QFileDialog*>(widget);
        if (dialog != nullptr && dialog->isVisible()) return dialog;
    }
    return nullptr;
}

// Runs `answer` on the file dialog once it is shown. A dialog that stays open after it
// (its "file not found" box up) fails the test and is closed, so nothing hangs.
void when_dialog_shows(const std::function<void(QFileDialog&)>& answer) {
    auto* poll = new QTimer;
    poll->setInterval(20);
    QObject::connect(poll, &QTimer::timeout, [poll, answer] {
        QFileDialog* dialog = shown_file_dialog();
        if (dialog == nullptr) return;
        poll->deleteLater();
        poll->stop();
        // Armed first: a refusal opens a modal box inside `answer`.
        QTimer::singleShot(500, [] {
            QFileDialog* still = shown_file_dialog();
            if (still == nullptr) return;
            ADD_FAILURE() << "the dialog refused the name";
            if (QWidget* box = QApplication::activeModalWidget(); box != still) box->close();
            still->reject();
        });
        answer(*dialog);
    });
    poll->start();
}

TEST_F(FileDialogNames, TheRealOpenDialogGivesTheFileSystemsBytes) {
    const fs::path file = make("pick\xffme.png");
    QtFileDialogs dialogs;

    when_dialog_shows([&](QFileDialog& dialog) {
        dialog.setDirectory(dir_.path());
        dialog.selectFile(as_qt_reads(file));
        static_cast<QDialog&>(dialog).accept();  // as the Open button does
    });
    const auto files = dialogs.open_files(nullptr, QStringLiteral("图片文件|*.png;"), QString());
    ASSERT_TRUE(files.has_value());
    ASSERT_EQ(files->size(), 1);
    EXPECT_EQ(to_fs_path(files->constFirst()), file);
}

// The folder chooser opens where it is told, and a folder typed that does not exist yet is
// made and chosen.
TEST_F(FileDialogNames, TheRealFolderChooserStartsWhereToldAndMakesATypedNewFolder) {
    make("outputs/");
    const fs::path start = root_ / "outputs";
    const fs::path wanted = start / "新的 输出";
    QtFileDialogs dialogs;
    QString opened_in;
    when_dialog_shows([&](QFileDialog& dialog) {
        opened_in = dialog.directory().absolutePath();
        dialog.selectFile(QString::fromStdString(wanted.string()));
        static_cast<QDialog&>(dialog).accept();  // as the Choose button does
    });
    const auto folder =
        dialogs.choose_folder(nullptr, QStringLiteral("输出到"), QString::fromStdString(start.string()));
    EXPECT_EQ(opened_in.toStdString(), start.string());
    ASSERT_TRUE(folder.has_value());
    EXPECT_EQ(to_fs_path(*folder), wanted);
    EXPECT_TRUE(fs::is_directory(wanted));
}

}  // namespace
}  // namespace pixmerle::ui
