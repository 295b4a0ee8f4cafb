// A failed allocation during an image is an ordinary failure of that image, told and
// counted like any other. This program replaces the global allocator so that large
// requests fail while a run is under test.
#include <gtest/gtest.h>

#include <atomic>
#include <new>

#include "base/error.h"
#include "batch/run/batch_run.h"
#include "batch/sample_files.h"
#include "support/replaced_allocator.h"

namespace {
// Requests of this many bytes or more fail while armed; the test's working raster is
// larger, the small buffers of decoding and writing are not.
constexpr std::size_t kRefusedBytes = std::size_t{64} << 20;
std::atomic<bool> refuse_large{false};

}  // namespace

void on_new_request(std::size_t size) {
    if (refuse_large && size >= kRefusedBytes) throw std::bad_alloc();
}

namespace pixmerle {
namespace {

using namespace testing_files;
namespace fs = std::filesystem;

class Failures : public BatchRunListener {
  public:
    void failed(std::size_t, const std::string& message) override { messages.push_back(message); }
    std::vector<std::string> messages;
};

TEST(AllocationFailure, EndsTheImageWithAnOrdinaryError) {
    testing::ScratchFolder scratch;
    const fs::path out = scratch.make_folder("out");
    for (const char* name : {"big.png", "big.bmp"}) write_gradient_png(scratch / name, 40, 30);
    // 6000 x 6000: a working raster of 144 MB.
    BatchRequest request{{scratch / "big.png", scratch / "big.bmp"},
                         out.string(),
                         {ResizeMode::Pixels, "6000", "6000"},
                         1};
    request.keep_going = true;
    Failures failures;

    refuse_large = true;
    const BatchRunOutcome outcome = run_batch(request, failures);
    refuse_large = false;

    EXPECT_EQ(outcome.failed, 2);
    EXPECT_EQ(outcome.first_error, kOutOfResources);
    EXPECT_EQ(failures.messages, (std::vector<std::string>(2, kOutOfResources)));
    EXPECT_TRUE(names_in(out).empty());
}

}  // namespace
}  // namespace pixmerle
