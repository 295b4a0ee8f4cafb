/*
 * Tests that the interface language decides both the window's own texts and Qt's standard button
 * and dialog texts, whatever the default locale. The language comes from install_window_language,
 * or from use_window_language given the stored setting and LANG. Other tests check that English
 * captions are clipped nowhere that Chinese ones are not, and that the language box on the
 * settings page stores its choice. WindowInLanguage sets the Chinese setting back after each test.
 * clipped_controls and open_dialog_button_text are helpers that read a window's clipped captions
 * and the file dialog's accepting button.
 */
#include "ui/text/window_language.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <algorithm>
#include <iterator>
#include <set>
#include <tuple>

#include "common/interface_language.h"
#include "platform/environment_override.h"
#include "ui/dialogs/file_dialogs.h"
#include "ui/settings/more_settings_dialog.h"
#include "ui/window_fixture.h"

namespace pixmerle::ui {
namespace {

TEST(WindowLanguage, QtsOwnButtonsFollowTheChosenLanguageWhateverTheSystemLocale) {
    // A German default locale shows that the chosen language, not the locale, picks Qt's texts.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(install_window_language(*qApp, Language::Chinese));
    // startsWith leaves room for anything Qt adds after "是".
    QMessageBox box(QMessageBox::Question, "提示", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith("是"))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith("否"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");

    ASSERT_TRUE(install_window_language(*qApp, Language::English));
    QDialogButtonBox english(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "Cancel");
    // qApp is shared by every test in the process, so Chinese is put back before leaving.
    ASSERT_TRUE(install_window_language(*qApp, Language::Chinese));
}

// The text of the accepting button of the open dialog the window's dialogs show, which is
// then cancelled.
QString open_dialog_button_text() {
    QString text;
    // The zero-delay timer fires once an event loop runs, which happens inside the modal dialog's
    // own loop started by open_files. The lambda therefore finds the dialog as the active modal
    // widget and rejects it, and open_files returns.
    QTimer::singleShot(0, [&text] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        if (auto* box = dialog->findChild<QDialogButtonBox*>()) {
            if (QPushButton* open = box->button(QDialogButtonBox::Open)) text = open->text();
        }
        dialog->reject();
    });
    // The filter is in the program's "name|patterns" form.
    QtFileDialogs().open_files(nullptr, QStringLiteral("图片文件|*.png;"), QString());
    return text;
}

// The names of the window's controls whose text is wider than the control shows.
std::set<QString> clipped_controls(const QWidget& window) {
    std::set<QString> clipped;
    for (const QWidget* control : window.findChildren<QWidget*>()) {
        const bool has_text =
            qobject_cast<const QLabel*>(control) || qobject_cast<const QAbstractButton*>(control);
        // The more-settings dialog lays its pages out itself: only the window's own.
        if (has_text && control->window() == &window &&
            control->sizeHint().width() > control->width()) {
            // The size hint is wider than the control's actual width, so part of the text is cut
            // off.
            clipped.insert(control->objectName());
        }
    }
    return clipped;
}

class WindowInLanguage : public WindowTest {
  protected:
    // Sets the Chinese setting back so tests after this one start in Chinese.
    void TearDown() override { use_window_language(*qApp, std::string(kChineseSetting)); }
    testing::LangAlone lang_alone_;
};

TEST_F(WindowInLanguage, TheSettingOrTheLocaleChoosesTheWindowsAndQtsTexts) {
    struct Case {
        std::optional<std::string> config;
        std::optional<std::string> lang;
        bool english;
    };
    const Case cases[] = {
        {"[cfg]\nlanguage=en\n", std::nullopt, true},
        {std::nullopt, "en_US.UTF-8", true},
        {std::nullopt, "de_DE.UTF-8", true},
        {"[cfg]\nlanguage=zh_CN\n", "en_US.UTF-8", false},
        {std::nullopt, "zh_TW.UTF-8", false},
        {std::nullopt, std::nullopt, false},
    };
    // The Chinese window's clipped controls, gathered once as the baseline. An English case fails
    // only on controls clipped in English but not in Chinese.
    std::set<QString> chinese_clipped;
    {
        use_window_language(*qApp, std::string(kChineseSetting));
        dm.DataModuleCreate(dir_path() / "pixmerle");
        // A stack window, destroyed when the block ends before the cases run.
        TfrmMain chinese(MainWindowServices{dm, dialogs, "", [](const std::string&) {}});
        chinese.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&chinese));
        chinese_clipped = clipped_controls(chinese);
    }
    // A setting beats LANG; without one, an English or German locale gives English, while a
    // Chinese locale or no LANG gives Chinese.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.config.value_or("(no setting)") + " / " + c.lang.value_or("(unset)"));
        const testing::EnvironmentOverride lang("LANG", c.lang);
        // Removed so that each case starts with only its own setting, or none.
        std::filesystem::remove(config_file());
        if (c.config) std::ofstream(config_file(), std::ios::binary) << *c.config;
        dm.DataModuleCreate(dir_path() / "pixmerle");
        // As the program does at its start, before the window exists.
        ASSERT_EQ(use_window_language(*qApp, dm.setting(kLanguageKey)),
                  c.english ? Language::English : Language::Chinese);
        window = std::make_unique<TfrmMain>(
            MainWindowServices{dm, dialogs, "", [](const std::string&) {}});
        TfrmMain& w = *window;
        w.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&w));

        EXPECT_EQ(w.btnAdd->text(), c.english ? "Add images" : "添加图片");
        EXPECT_EQ(w.cbKeepGoing->text(), c.english ? "Go on after errors" : "出错时继续");
        EXPECT_EQ(w.ListView1->model()->headerData(0, Qt::Horizontal).toString(),
                  c.english ? "Location" : "所在位置");
        EXPECT_EQ(w.PageControl1->tabText(0),
                  c.english ? "    By percentage    " : "    按百分比修改    ");
        EXPECT_EQ(w.cbNoEnlarge->text(), c.english ? "Never enlarge" : "不放大小图");
        EXPECT_EQ(w.Label1->text(), c.english ? "px" : "像素");
        EXPECT_EQ(w.findChild<MoreSettingsDialog*>()->windowTitle(),
                  c.english ? "More settings" : "更多设置");

        // Boxes through the window's message interface: an engine's check (no output
        // folder) and the window's own (no type box checked).
        sink.messages.clear();
        // Starting with no output folder gives the first warning. Unchecking every type box and
        // then pressing Add gives the second, in that order.
        w.edtDir->clear();
        QTest::mouseClick(w.btnBatch, Qt::LeftButton);
        for (QCheckBox* box : {w.cbJPG, w.cbPNG, w.cbBMP, w.cbGIF}) box->setChecked(false);
        QTest::mouseClick(w.btnAdd, Qt::LeftButton);
        const std::vector<RecordedMessage> expected =
            c.english
                ? std::vector<RecordedMessage>{{MessageKind::Warning, "Warning",
                                                "Please choose where to save the resized images"},
                                               {MessageKind::Warning, "Warning",
                                                "Please choose the image types to include."}}
                : std::vector<RecordedMessage>{
                      {MessageKind::Warning, "警告", "请选择修改后的图片保存位置"},
                      {MessageKind::Warning, "警告", "请选择包含的图片类型。"}};
        EXPECT_EQ(sink.messages, expected);

        // The classic layout places every control itself: English must fit where Chinese does.
        const std::set<QString> clipped = clipped_controls(w);
        // Only English cases are checked against the Chinese baseline.
        if (c.english) {
            std::vector<QString> only_english;
            std::set_difference(clipped.begin(), clipped.end(), chinese_clipped.begin(),
                                chinese_clipped.end(), std::back_inserter(only_english));
            for (const QString& name : only_english)
                ADD_FAILURE() << "clipped: " << name.toStdString();
        }

        const QString open = open_dialog_button_text();
        // Qt's English text keeps the "&" that marks the shortcut letter.
        EXPECT_TRUE(c.english ? open == "&Open" : open.startsWith("打开")) << open.toStdString();
    }
}

TEST_F(WindowInLanguage, TheLanguageChosenOnItsPageIsTheNextStartsAndFollowingTheSystemClearsIt) {
    start_window();
    auto* choice = window->findChild<QComboBox*>("cmbLanguage");
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->currentText(), "跟随系统");
    const testing::EnvironmentOverride lang("LANG", "zh_CN.UTF-8");
    // Items 2, 1 and 0 are English, Chinese and follow-the-system. The last one stores an empty
    // value, so with LANG set to zh_CN the next start is Chinese.
    for (const auto& [item, stored, next_start] : {std::tuple{2, "en", Language::English},
                                                   {1, "zh_CN", Language::Chinese},
                                                   {0, "", Language::Chinese}}) {
        choice->setCurrentIndex(item);
        emit choice->activated(item);
        EXPECT_EQ(read_ini_value(config_file(), kConfigSection, kLanguageKey), stored);
        // use_window_language on the stored value does what the next start would do.
        EXPECT_EQ(use_window_language(*qApp, dm.setting(kLanguageKey)), next_start);
    }
}

}  // namespace
}  // namespace pixmerle::ui
