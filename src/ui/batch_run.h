// One run of the window's batch: the files, the rule and the output folder are fixed when
// it starts, the images are done on worker threads, and every event reaches the window on
// its own thread (queued), so decoding, redrawing and writing never hold up the window.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "batch/resize_rule.h"

namespace pixmerle::ui {

struct RunRequest {
    std::vector<std::filesystem::path> files;  // the rows, in order
    std::string output_dir_text;               // used unchanged
    ResizeRule rule;
};

enum class RowOutcome { Written, Skipped, Failed };

struct RunOutcome {
    int written = 0;
    bool stopped = false;                // stop() was called before every image was done
    std::optional<std::string> error;    // the first error's message; it ended the run
};

class BatchRun : public QObject {
    Q_OBJECT

  public:
    explicit BatchRun(RunRequest request, QObject* parent = nullptr);
    // Stops the run and waits for the images in progress.
    ~BatchRun() override;

    void start();
    // No new image starts; the images in progress finish (never a partial file).
    void stop();

    int total() const { return static_cast<int>(request_.files.size()); }

  signals:
    // Image `index` of the request is done; `error` is the message of a failed one.
    void imageDone(int index, pixmerle::ui::RowOutcome outcome, const QString& error);
    // The run has ended; no imageDone follows.
    void finished(const pixmerle::ui::RunOutcome& outcome);

  private:
    void drive();

    RunRequest request_;
    std::atomic<bool> stop_requested_{false};
    std::jthread driver_;
};

}  // namespace pixmerle::ui
