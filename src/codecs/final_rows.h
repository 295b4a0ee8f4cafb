// How far a raster being drawn on one thread is final, for a writer reading it on another:
// the drawing thread reports rows as it finishes them, the writer waits for the rows it
// needs. A drawing that fails is abandoned, which frees the writer to give up.
#pragma once

#include <condition_variable>
#include <exception>
#include <mutex>

namespace pixmerle {

// What wait_for throws once the drawing is abandoned; the drawing's own error is the one
// to report.
struct DrawingAbandoned : std::exception {
    const char* what() const noexcept override { return "the drawing was abandoned"; }
};

class FinalRows {
  public:
    // Rows 0 .. rows - 1 are final (rows only grows).
    void reach(int rows);

    // The drawing will not go on.
    void abandon();

    // Returns once rows 0 .. rows - 1 are final; throws DrawingAbandoned if that will not be.
    void wait_for(int rows) const;

  private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    int final_ = 0;
    bool abandoned_ = false;
};

}  // namespace pixmerle
