// A label that reports a left-button click, for text links such as the web-page label.
#pragma once

#include <QLabel>

class QMouseEvent;

namespace pixmerle::ui {

class ClickLabel : public QLabel {
    Q_OBJECT

  public:
    using QLabel::QLabel;

  signals:
    void clicked();

  protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace pixmerle::ui
