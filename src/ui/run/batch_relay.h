// One run of the window's batch on the shared run scheduler (batch/run/batch_run.h): the
// files, the rule and the output folder are fixed when it starts, the images are done on
// worker threads within the scheduler's memory budget, and every event reaches the window
// on its own thread (queued), so decoding, redrawing and writing never hold up the window.
#pragma once

#include <QObject>
#include <QString>
#include <stop_token>
#include <thread>

#include "batch/run/batch_run.h"

namespace pixmerle::ui {

// WrittenFirstFrameOnly: written, but of an animated source only its first frame.
// Abandoned: a stop came while the image was in progress; nothing was written for it.
enum class RowOutcome { Written, WrittenFirstFrameOnly, Skipped, Failed, Abandoned };

class BatchRelay : public QObject {
    Q_OBJECT

  public:
    // `request.jobs` and `request.memory_budget` left at 0 give one worker per core and the
    // scheduler's default budget.
    explicit BatchRelay(BatchRequest request, QObject* parent = nullptr);
    // Stops the run and waits for the images in progress.
    ~BatchRelay() override;

    void start();
    // No new image starts; the images in progress are abandoned within a row's time, or
    // once a library call that cannot be stopped returns (never a partial file).
    void stop();

    int total() const { return static_cast<int>(request_.sources.size()); }

  signals:
    // Image `index` of the request has started.
    void imageStarted(int index);
    // `done` (0 to 1) of image `index` is drawn and encoded.
    void imageProgress(int index, double done);
    // Image `index` of the request was written under `output`, its path under the output
    // folder (the name its file was linked under: a numbered one when its own was taken);
    // just before its imageDone.
    void imageWritten(int index, const QString& output);
    // Image `index` of the request is done; `error` is the message of a failed one, or for
    // a written one what it could not keep (its metadata, its date; BatchRunListener::noted)
    // and, when it shrank to fit its size limit, the note that says so.
    void imageDone(int index, pixmerle::ui::RowOutcome outcome, const QString& error);
    // The run has ended; no imageDone follows.
    void finished(const pixmerle::BatchRunOutcome& outcome);

  private:
    void drive(std::stop_token stop);

    BatchRequest request_;
    std::jthread driver_;
};

}  // namespace pixmerle::ui
