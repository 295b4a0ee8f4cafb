/*
 * Builds the new-version notice event around its text and queues it for the window.
 */
#include "update/new_version_event.h"

#include <QCoreApplication>

namespace pixmerle::update {

ThreadMsgEvent::ThreadMsgEvent(QString notice)
    : QEvent(kThreadMsgEventType), notice_(std::move(notice)) {}

void post_update_notice(QObject& window, QString notice) {
    // postEvent takes ownership of the heap-allocated event, so nothing here deletes it.
    QCoreApplication::postEvent(&window, new ThreadMsgEvent(std::move(notice)));
}

}  // namespace pixmerle::update
