/*
 * Checks that install_window_language puts the chosen language on Qt's own standard button texts
 * in message boxes and button boxes even under a German default locale, and that switching
 * languages back and forth takes effect each time.
 */
#include "ui/window_language.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace pixmerle::ui {
namespace {

TEST(WindowLanguage, QtsOwnButtonsFollowTheChosenLanguageWhateverTheSystemLocale) {
    // A German default locale, so the checks fail if buttons follow the system locale instead of
    // the chosen language.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(install_window_language(*qApp, Language::Chinese));
    QMessageBox box(QMessageBox::Question, "提示", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith("是"))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith("否"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");

    ASSERT_TRUE(install_window_language(*qApp, Language::English));
    QDialogButtonBox english(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(english.button(QDialogButtonBox::Cancel)->text(), "&Cancel");
    // Leaves the shared application in Chinese again for whatever runs after this test.
    ASSERT_TRUE(install_window_language(*qApp, Language::Chinese));
}

}  // namespace
}  // namespace pixmerle::ui
