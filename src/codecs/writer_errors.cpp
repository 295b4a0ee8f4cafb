/*
 * Wraps an AnimationWriter so that each of its calls throws with kErrorPrefix added. Creating the
 * writer, every add() and finish() all go through with_error_prefix, in the same form as the
 * still-image writers.
 */
#include "codecs/writer_errors.h"

namespace pixmerle {
namespace {

class PrefixedAnimationWriter final : public AnimationWriter {
  public:
    explicit PrefixedAnimationWriter(std::unique_ptr<AnimationWriter> writer)
        : writer_(std::move(writer)) {}

    void add(const Raster& frame, int delay_ms) override {
        with_error_prefix([&] { writer_->add(frame, delay_ms); });
    }
    WriteResult finish() override {
        return with_error_prefix([&] { return writer_->finish(); });
    }

  private:
    std::unique_ptr<AnimationWriter> writer_;
};

}  // namespace

std::unique_ptr<AnimationWriter> with_error_prefix(
    const std::function<std::unique_ptr<AnimationWriter>()>& start) {
    // start() runs inside with_error_prefix too, so an error while creating the writer is prefixed
    // just like the errors of its later add() and finish() calls.
    return std::make_unique<PrefixedAnimationWriter>(with_error_prefix([&] { return start(); }));
}

}  // namespace pixmerle
