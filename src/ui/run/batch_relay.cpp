#include "ui/run/batch_relay.h"

#include <filesystem>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "base/path_text.h"
#include "ui/list/path_bytes.h"

namespace pixmerle::ui {
namespace {

// Hands each event of the scheduler's worker threads to the run's own (the window's)
// thread; the run object is the context, so nothing arrives once it is gone.
class QueuedRelay : public BatchRunListener {
  public:
    QueuedRelay(BatchRelay& run, const std::string& output_dir_text)
        : run_(run), output_folder_(path_from_utf8(output_dir_text)) {}

    // The last name told is the output's (BatchRunListener::named).
    void named(std::size_t index, const std::filesystem::path& output,
               std::optional<PixelSize>) override {
        names_[index] = output;
    }

    void started(std::size_t index) override {
        queue([row = static_cast<int>(index)](BatchRelay* run) { emit run->imageStarted(row); });
    }
    void progress(std::size_t index, double done) override {
        queue([row = static_cast<int>(index), done](BatchRelay* run) {
            emit run->imageProgress(row, done);
        });
    }
    void abandoned(std::size_t index) override {
        names_.erase(index);
        post(index, RowOutcome::Abandoned, {});
    }
    // The listener's calls never overlap, so the set and the maps need no lock; all these are
    // told just before the row's written.
    void first_frame_only(std::size_t index) override { first_frame_only_.insert(index); }
    void reduced(std::size_t index, const std::string& note) override { add_note(index, note); }
    void noted(std::size_t index, const std::vector<std::string>& notes) override {
        for (const std::string& note : notes) add_note(index, note);
    }
    void written(std::size_t index) override {
        if (const auto name = names_.extract(index)) {
            queue([row = static_cast<int>(index),
                   output = path_text(name.mapped().lexically_relative(output_folder_))](
                      BatchRelay* run) { emit run->imageWritten(row, output); });
        }
        const auto noted = notes_.extract(index);
        post(index,
             first_frame_only_.erase(index) > 0 ? RowOutcome::WrittenFirstFrameOnly
                                                : RowOutcome::Written,
             noted ? noted.mapped() : QString());
    }
    void skipped(std::size_t index, SkipReason, std::size_t) override {
        names_.erase(index);
        post(index, RowOutcome::Skipped, {});
    }
    void failed(std::size_t index, const std::string& message) override {
        names_.erase(index);
        post(index, RowOutcome::Failed, QString::fromStdString(message));
    }

  private:
    void post(std::size_t index, RowOutcome outcome, QString error) {
        queue([row = static_cast<int>(index), outcome, error](BatchRelay* run) {
            emit run->imageDone(row, outcome, error);
        });
    }
    template <class Emit>
    void queue(Emit emit_on) {
        BatchRelay* run = &run_;
        QMetaObject::invokeMethod(
            run, [run, emit_on] { emit_on(run); }, Qt::QueuedConnection);
    }

    // The row's notes, one a line, for its tooltip.
    void add_note(std::size_t index, const std::string& note) {
        QString& text = notes_[index];
        text += (text.isEmpty() ? "" : "\n") + QString::fromStdString(note);
    }

    BatchRelay& run_;
    const std::filesystem::path output_folder_;
    // By row, from its name's settling to its end.
    std::map<std::size_t, std::filesystem::path> names_;
    std::set<std::size_t> first_frame_only_;
    std::map<std::size_t, QString> notes_;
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
    QueuedRelay relay(*this, request_.output_dir_text);
    const BatchRunOutcome outcome = run_batch(request_, relay, stop);
    QMetaObject::invokeMethod(
        this, [this, outcome] { emit finished(outcome); }, Qt::QueuedConnection);
}

}  // namespace pixmerle::ui
