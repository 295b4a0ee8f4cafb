/*
 * Counts the rows finished in the redraw half and the encoding half as kHalf steps each. It tells
 * the watcher the combined share whenever it has grown by kTellStep steps, and once more at
 * completion. Atomics and compare-exchange loops let any thread report.
 */
#include "imaging/pixels/image_work.h"

#include <algorithm>

namespace pixmerle {

ImageWork::ImageWork(std::stop_token stop, Told told)
    : stop_(std::move(stop)), told_(std::move(told)) {}

const ImageWork& ImageWork::unwatched() {
    static const ImageWork nobody;
    return nobody;
}

void ImageWork::drawn(int rows, int of) const {
    add(drawn_rows_, rows, of, drawn_steps_);
    check_stop();
}

void ImageWork::encoded(int rows, int of) const {
    count_encoded(rows, of);
    check_stop();
}

void ImageWork::count_encoded(int rows, int of) const {
    add(encoded_rows_, rows, of, encoded_steps_);
}

void ImageWork::add(std::atomic<long long>& done_rows, int rows, int of,
                    std::atomic<int>& steps) const {
    if (!told_ || of <= 0) return;
    // Clamps the count to `of`. For example, with of = 1000 and 400 rows done, the step is 400 x
    // 500 / 1000 = 200.
    const long long done = std::min<long long>(done_rows.fetch_add(rows) + rows, of);
    const int step = static_cast<int>(done * kHalf / of);
    int before = steps.load();
    // Raises the stored step only upward. If another thread has already stored a step as high or
    // higher, this call tells nothing.
    while (step > before && !steps.compare_exchange_weak(before, step)) {
    }
    if (step <= before) return;
    const int total = drawn_steps_.load() + encoded_steps_.load();
    int told = told_steps_.load();
    // The exchange lets only one thread tell a given total. At 1000 steps it tells 1.0 even if
    // fewer than kTellStep steps were added since the last report.
    while (total >= told + kTellStep || (total > told && total == 2 * kHalf)) {
        if (told_steps_.compare_exchange_weak(told, total)) {
            told_(static_cast<double>(total) / (2 * kHalf));
            return;
        }
    }
}

}  // namespace pixmerle
