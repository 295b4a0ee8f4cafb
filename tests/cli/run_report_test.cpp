// What the command line says of a run, told by a real run: an output whose settled name
// another process took while it was made is named under the name it got.
#include "cli/run_report.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch/sample_files.h"
#include "cli/cli_texts.h"
#include "support/scratch_folder.h"

namespace pixmerle {
namespace {

using namespace testing_files;
namespace fs = std::filesystem;

// Takes the first output's settled name the moment the run tells it, as another process
// would between the settling and the linking.
class TakesTheFirstName final : public cli::RunReport {
  public:
    using RunReport::RunReport;
    void named(std::size_t index, const fs::path& output, std::optional<PixelSize> size) override {
        if (!taken_) write_text_file(output, "taken meanwhile");
        taken_ = true;
        RunReport::named(index, output, size);
    }

  private:
    bool taken_ = false;
};

TEST(RunReport, AnOutputNumberedAtItsLinkingIsNamedAsWritten) {
    const testing::ScratchFolder scratch;
    BatchRequest request{.sources = {make_gradient_source(scratch / "in/a.png", 40, 30),
                                     make_gradient_source(scratch / "in/b.png", 40, 30)},
                         .output_dir_text = scratch.make_folder("out").string(),
                         .rule = {ResizeMode::Percent, "50", "50"}};
    request.image.naming.if_exists = IfExists::Number;
    cli::ProgressLine progress(true);
    TakesTheFirstName report(request.sources, false, progress);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(run_batch(request, report).written, 2);
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(said, request.sources[0].string() + std::string(cli::texts::kWrittenAs) +
                        request.output_dir_text + "/a (2).png" +
                        std::string(cli::texts::kNameTakenMeanwhile) + "\n");
    EXPECT_TRUE(fs::exists(scratch / "out/a (2).png"));
    EXPECT_TRUE(fs::exists(scratch / "out/b.png"));
}

}  // namespace
}  // namespace pixmerle
