// The message boxes of the program under black-box test: each box is built and opened as
// the user would see it, then a line "<caption>\t<text>" (text with "\n" written as "\\n")
// is appended to a log and the box is closed at once, a question answered No; with
// PIXMERLE_TEST_BOXES_STAY_OPEN set in the environment, the box stays open, as a user who
// does not answer leaves it.
#pragma once

#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QString>
#include <QTimer>
#include <filesystem>
#include <utility>

#include "ui/dialogs/message_box_sink.h"

namespace pixmerle::app_test {

class LoggedBoxSink : public ui::QMessageBoxSink {
  public:
    explicit LoggedBoxSink(std::filesystem::path log) : log_(std::move(log)) {}

  protected:
    int run(QMessageBox& box) override {
        append_line(box.windowTitle(), box.text());
        if (qEnvironmentVariableIsSet("PIXMERLE_TEST_BOXES_STAY_OPEN")) return box.exec();
        QAbstractButton* answer = box.button(QMessageBox::No);
        if (!answer) answer = box.button(QMessageBox::Ok);
        QTimer::singleShot(0, answer, &QAbstractButton::click);
        return box.exec();
    }

  private:
    void append_line(const QString& caption, QString text) const {
        QFile file(QString::fromStdString(log_.string()));
        if (!file.open(QIODevice::Append | QIODevice::Text)) return;
        text.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
        file.write((caption + QLatin1Char('\t') + text + QLatin1Char('\n')).toUtf8());
    }

    std::filesystem::path log_;
};

}  // namespace pixmerle::app_test
