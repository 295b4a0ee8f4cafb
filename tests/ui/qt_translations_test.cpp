/*
 * Checks that install_chinese_qt_texts makes Qt's own button texts Chinese even when the default
 * locale is German.
 */
#include "ui/qt_translations.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>

namespace pixmerle::ui {
namespace {

TEST(QtTranslations, QtsOwnButtonsSpeakChineseWhateverTheSystemLocale) {
    // A German default locale shows that the Chinese texts do not come from the locale.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    ASSERT_TRUE(install_chinese_qt_texts(*qApp));
    // The texts are compared by prefix, so anything Qt adds after the word does not fail the test.
    QMessageBox box(QMessageBox::Question, "提示", "?", QMessageBox::Yes | QMessageBox::No);
    EXPECT_TRUE(box.button(QMessageBox::Yes)->text().startsWith("是"))
        << box.button(QMessageBox::Yes)->text().toStdString();
    EXPECT_TRUE(box.button(QMessageBox::No)->text().startsWith("否"));
    QDialogButtonBox buttons(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    EXPECT_EQ(buttons.button(QDialogButtonBox::Cancel)->text(), "取消");
}

}  // namespace
}  // namespace pixmerle::ui
