#include "ui/batch_relay.h"

namespace pixmerle::ui {
namespace {

// Hands each event of the scheduler's worker threads to the run's own (the window's)
// thread; the run object is the context, so nothing arrives once it is gone.
class QueuedRelay : public BatchRunListener {
  public:
    explicit QueuedRelay(BatchRelay& run) : run_(run) {}

    // noted comes just before written, from the same worker: its text goes with the row.
    void noted(std::size_t, const std::vector<std::string>& notes) override {
        for (const std::string& note : notes)
            notes_ += (notes_.isEmpty() ? "" : "\n") + QString::fromStdString(note);
    }
    void written(std::size_t index) override {
        post(index, RowOutcome::Written, notes_);
        notes_.clear();
    }
    void skipped(std::size_t index, SkipReason, std::size_t) override {
        post(index, RowOutcome::Skipped, {});
    }
    void failed(std::size_t index, const std::string& message) override {
        post(index, RowOutcome::Failed, QString::fromStdString(message));
    }

  private:
    void post(std::size_t index, RowOutcome outcome, QString error) {
        BatchRelay* run = &run_;
        QMetaObject::invokeMethod(
            run,
            [run, row = static_cast<int>(index), outcome, error] {
                emit run->imageDone(row, outcome, error);
            },
            Qt::QueuedConnection);
    }

    BatchRelay& run_;
    QString notes_;
};

}  // namespace

BatchRelay::BatchRelay(BatchRequest request, QObject* parent)
    : QObject(parent), request_(std::move(request)) {}

BatchRelay::~BatchRelay() = default;  // the jthread asks the run to stop and joins it

void BatchRelay::start() {
    driver_ = std::jthread([this](std::stop_token stop) { drive(stop); });
}

void BatchRelay::stop() { driver_.request_stop(); }

void BatchRelay::drive(std::stop_token stop) {
    QueuedRelay relay(*this);
    const BatchRunOutcome outcome = run_batch(request_, relay, stop);
    QMetaObject::invokeMethod(
        this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
}

}  // namespace pixmerle::ui
