/*
 * Turns each message kind into a modal QMessageBox and reports whether Yes was pressed. The
 * virtual run is the only place where the box is executed.
 */
#include "ui/dialogs/message_box_sink.h"

#include <QApplication>
#include <QMessageBox>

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
    // Reached only for a value outside the four kinds.
    return QMessageBox::NoIcon;
}

}  // namespace

QString message_display_text(const std::string& text) {
    QString shown = QString::fromStdString(text);
    // The pairs must be replaced before lone CRs; otherwise "a\n\rb" would end with two breaks
    // instead of one.
    shown.replace(QStringLiteral("\n\r"), QStringLiteral("\n"));
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

bool QMessageBoxSink::show(MessageKind kind, const std::string& caption, const std::string& text) {
    const bool question = kind == MessageKind::Question;
    QMessageBox box(icon_of(kind), QString::fromStdString(caption), message_display_text(text),
                    question ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok,
                    QApplication::activeWindow());
    box.setWindowModality(Qt::ApplicationModal);
    // Plain text keeps text that looks like markup from being read as rich text.
    box.setTextFormat(Qt::PlainText);
    box.setDefaultButton(question ? QMessageBox::Yes : QMessageBox::Ok);
    // Only a Question box has a Yes button, so every other kind returns false.
    return run(box) == QMessageBox::Yes;
}

int QMessageBoxSink::run(QMessageBox& box) { return box.exec(); }

}  // namespace pixmerle::ui
