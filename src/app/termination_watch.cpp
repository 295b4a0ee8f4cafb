#include "app/termination_watch.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include "platform/file_publish.h"
#include "platform/termination_signals.h"

namespace pixmerle::app {

TerminationWatch::TerminationWatch(QObject* parent)
    : QObject(parent),
      pipe_(termination_signal_pipe()),
      notifier_(new QSocketNotifier(pipe_, QSocketNotifier::Read, this)) {
    connect(notifier_, &QSocketNotifier::activated, this, &TerminationWatch::signalled);
}

void TerminationWatch::signalled() {
    const int signal = read_termination_signal(pipe_);
    if (signal == 0) return;
    notifier_->setEnabled(false);
    // First, so that nothing is left even if the close that follows is cut short.
    discard_unpublished_files();
    // Every event loop ends, a message box's too.
    status_ = 128 + signal;
    QCoreApplication::exit(*status_);
}

}  // namespace pixmerle::app
