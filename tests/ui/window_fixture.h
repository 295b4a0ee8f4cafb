// A main window over a program folder of its own (a temporary folder holding config.ini),
// with recorded message boxes, scripted file dialogs and recorded web addresses.
#pragma once

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/ini_file.h"
#include "common/settings_file.h"
#include "support/recording_sink.h"
#include "ui/scripted_file_dialogs.h"
#include "ui/window/main_window.h"

namespace pixmerle::ui {

class WindowTest : public ::testing::Test {
  protected:
    // Creates and shows the window; `config_text`, when given, is written to config.ini
    // first.
    void start_window(const std::optional<std::string>& config_text = std::nullopt) {
        ASSERT_TRUE(program_dir.isValid());
        if (config_text) std::ofstream(config_file(), std::ios::binary) << *config_text;
        dm.DataModuleCreate(dir_path() / "pixmerle");
        window = std::make_unique<TfrmMain>(
            MainWindowServices{dm, dialogs, "https://pixmerle.example.org/",
                               [this](const std::string& url) { opened_urls.push_back(url); }});
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    std::filesystem::path dir_path() const { return program_dir.path().toStdString(); }
    std::filesystem::path config_file() const { return dir_path() / "config.ini"; }
    std::optional<std::string> stored_output_dir() const {
        return read_ini_value(config_file(), kConfigSection, kOutputDirKey);
    }

    QTemporaryDir program_dir;
    RecordingSink sink;
    ScriptedFileDialogs dialogs;
    TDM dm;
    std::vector<std::string> opened_urls;
    std::unique_ptr<TfrmMain> window;
};

}  // namespace pixmerle::ui
