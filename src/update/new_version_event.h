// WM_THREADMSG: the new-version notice posted to the main window. The event owns its
// notice text, so nothing but a copy of the string crosses from the sender to the window,
// and Qt frees it with the event once it has been delivered, handled or not.
#pragma once

#include <QEvent>
#include <QString>

class QObject;

namespace pixmerle::update {

// The event type of the notice (0x1401).
inline constexpr QEvent::Type kThreadMsgEventType = static_cast<QEvent::Type>(0x1401);

class ThreadMsgEvent : public QEvent {
  public:
    explicit ThreadMsgEvent(QString notice);
    // Kind character then download address, e.g. "2http://host/updater".
    const QString& notice() const { return notice_; }

  private:
    QString notice_;
};

// Posts `notice` to `window`'s event queue. Callable from any thread; the window handles
// it on its own thread when its event loop next runs.
void post_update_notice(QObject& window, QString notice);

}  // namespace pixmerle::update
