/*
 * Turns a message kind, caption and text into an application-modal box with plain-text body, and
 * returns true only when Yes was chosen, so Ok boxes always give false. Line breaks are normalised
 * before display. Given a log path, each box is recorded there and then answered at once with its
 * default button.
 */
#include "ui/message_box_sink.h"

#include <QApplication>
#include <QFile>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace pixmerle::ui {

namespace {

QMessageBox::Icon icon_of(MessageKind kind) {
    switch (kind) {
        case MessageKind::Info:
            return QMessageBox::Information;
        case MessageKind::Warning:
            return QMessageBox::Warning;
        case MessageKind::Error:
            return QMessageBox::Critical;
        case MessageKind::Question:
            return QMessageBox::Question;
    }
    // Reached only for a value outside the enumerators.
    return QMessageBox::NoIcon;
}

void append_log_line(const std::filesystem::path& log, const QString& caption,
                     const QString& text) {
    QFile file(QString::fromStdString(log.string()));
    // A log that cannot be opened is skipped silently; the box is still shown and auto-answered.
    if (!file.open(QIODevice::Append | QIODevice::Text)) return;
    QString escaped = text;
    escaped.replace(QLatin1Char('\n'), QStringLiteral("\\n"));
    file.write((caption + QLatin1Char('\t') + escaped + QLatin1Char('\n')).toUtf8());
}

}  // namespace

QString message_display_text(const std::string& text) {
    QString shown = QString::fromStdString(text);
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Lone CRs are converted after both pairs, so "a\r\nb" gives one break, not two.
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

QMessageBoxSink::QMessageBoxSink(std::filesystem::path auto_accept_log)
    : auto_accept_log_(std::move(auto_accept_log)) {}

bool QMessageBoxSink::show(MessageKind kind, const std::string& caption, const std::string& text) {
    const bool question = kind == MessageKind::Question;
    QMessageBox box(icon_of(kind), QString::fromStdString(caption), message_display_text(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(question ? QMessageBox::No : QMessageBox::Ok);
    if (auto_accept_log_) {
        append_log_line(*auto_accept_log_, box.windowTitle(), box.text());
        // Queued so the click lands once exec() runs its event loop; the default button is No for
        // questions, so an auto-accepted question returns false.
        QTimer::singleShot(0, &box, [&box] { box.defaultButton()->click(); });
    }
    return box.exec() == QMessageBox::Yes;
}

}  // namespace pixmerle::ui
