// Renders the window's previews (render_preview) on a thread of its own, so that reading
// and redrawing a large file never stalls the window. Only the newest request counts: a
// request not yet begun when another comes is dropped unrendered, and the result of any
// but the newest is never delivered. Results arrive as signals on the thread that made
// the worker; nothing on the worker's thread touches a widget.
//
// Destroying the worker waits for the render in progress, if any (a codec cannot be
// stopped mid-file), and delivers nothing more.
#pragma once

#include <QImage>
#include <QObject>
#include <QSize>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace pixmerle::ui {

class PreviewWorker : public QObject {
    Q_OBJECT

  public:
    explicit PreviewWorker(QObject* parent = nullptr);
    ~PreviewWorker() override;

    // Asks for render_preview(path, type_text, surface), superseding every earlier request.
    void request(const QString& path, const QString& type_text, QSize surface);
    // Supersedes every request without making one: nothing more is delivered until the
    // next request.
    void cancel();

  signals:
    // The newest request's preview.
    void rendered(const QImage& preview);
    // The message of the Error the newest request threw.
    void failed(const QString& message);

  private:
    struct Job {
        std::uint64_t number = 0;
        QString path;
        QString type_text;
        QSize surface;
    };

    void run(std::stop_token stop);
    void render(const Job& job);

    std::uint64_t newest_ = 0;  // the newest request's number; read and written by the owner
    std::mutex mutex_;
    std::condition_variable_any wake_;
    std::optional<Job> pending_;  // guarded by mutex_
    std::jthread thread_;         // last: it starts once the rest exists, stops first
};

}  // namespace pixmerle::ui
