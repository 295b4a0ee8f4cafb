// One image's redraw and write as its run watches them: the redraw and the row-wise writers
// tell the rows they finish (so a window can show progress inside a slow image), and between
// rows they look whether the run asks them to stop, so a stop takes effect within a row's
// time instead of an image's. The look is one atomic read; telling is rate-limited, so both
// may be called once a row from any thread.
#pragma once

#include <atomic>
#include <exception>
#include <functional>
#include <stop_token>

namespace pixmerle {

// Thrown between rows once the run asks to stop: the image is abandoned, never an error of
// the image. Whatever it was writing is removed (never a partial file).
struct WorkStopped : std::exception {
    const char* what() const noexcept override { return "the run was stopped"; }
};

class ImageWork {
  public:
    // Told the share of the image done, 0 to 1, growing; from any of the image's threads.
    using Told = std::function<void(double done)>;

    // Nobody watches: never stops, tells nothing.
    ImageWork() = default;
    ImageWork(std::stop_token stop, Told told);

    ImageWork(const ImageWork&) = delete;
    ImageWork& operator=(const ImageWork&) = delete;

    // The shared unwatched work, for calls nobody watches.
    static const ImageWork& unwatched();

    bool stop_requested() const { return stop_.stop_requested(); }
    // Throws WorkStopped when the run asks to stop.
    void check_stop() const {
        if (stop_requested()) throw WorkStopped();
    }

    // `rows` more of the `of` rows the redraw makes are done; then check_stop().
    void drawn(int rows, int of) const;
    // `rows` more of the `of` rows the writer encodes are done; then check_stop(). A writer
    // that encodes in one library call tells nothing: its half is done when it returns.
    void encoded(int rows, int of) const;
    // The same without the look, for calls from inside a C library's frames, which an
    // exception must not cross: they look with stop_requested().
    void count_encoded(int rows, int of) const;

  private:
    // Each half of the image (the redraw, the encoding) counts kHalf steps.
    static constexpr int kHalf = 500;
    // Told once the total has grown by this many steps since it was last told.
    static constexpr int kTellStep = 5;

    void add(std::atomic<long long>& done_rows, int rows, int of, std::atomic<int>& steps) const;

    std::stop_token stop_;
    Told told_;
    mutable std::atomic<long long> drawn_rows_{0};
    mutable std::atomic<long long> encoded_rows_{0};
    mutable std::atomic<int> drawn_steps_{0};
    mutable std::atomic<int> encoded_steps_{0};
    mutable std::atomic<int> told_steps_{0};
};

}  // namespace pixmerle
