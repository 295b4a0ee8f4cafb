// pixmerle-batch: the batch engine without a window. Exit 0 when the run completes, 1
// when it stopped on an error, 2 for arguments that do not form a run.
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "batch/batch_run.h"
#include "batch/batch_texts.h"
#include "batch/save_image.h"
#include "batch/validation.h"
#include "cli/batch_arguments.h"
#include "cli/progress_line.h"
#include "imaging/error.h"

namespace {

constexpr int kCompleted = 0;
constexpr int kStoppedOnError = 1;
constexpr int kBadArguments = 2;

void print_error(std::string_view message) {
    std::fprintf(stderr, "%s%.*s\n", pixmerle::texts::kErrorPrefix.data(),
                 static_cast<int>(message.size()), message.data());
}

int bad_arguments(std::string_view message) {
    print_error(message);
    std::fputs(pixmerle::cli::usage_text().data(), stderr);
    return kBadArguments;
}

// Shows "[done/total] file" after each image that is written or skipped.
class ProgressListener : public pixmerle::BatchRunListener {
  public:
    ProgressListener(const std::vector<std::filesystem::path>& sources,
                     pixmerle::cli::ProgressLine& line)
        : sources_(sources), line_(line) {}
    void written(std::size_t index) override { done(index); }
    void skipped(std::size_t index, pixmerle::SkipReason, std::size_t) override { done(index); }

  private:
    void done(std::size_t index) {
        line_.show(++done_, static_cast<int>(sources_.size()), sources_[index]);
    }
    const std::vector<std::filesystem::path>& sources_;
    pixmerle::cli::ProgressLine& line_;
    int done_ = 0;
};

int run(const pixmerle::cli::BatchArguments& arguments) {
    using namespace pixmerle;
    CheckResult check;
    try {
        check = check_batch_request(arguments.output_dir_text,
                                    static_cast<int>(arguments.files.size()), arguments.rule);
    } catch (const Error& e) {
        return bad_arguments(e.what());  // a rule value that is not an integer
    }
    if (check.outcome != CheckOutcome::Passed) return bad_arguments(check.text);

    BatchRequest request{arguments.files, arguments.output_dir_text, arguments.rule,
                         arguments.jobs};
    request.output_format = arguments.output_format;
    BatchRunOutcome outcome;
    {
        cli::ProgressLine progress(arguments.quiet);
        ProgressListener listener(request.sources, progress);
        outcome = run_batch(request, listener);
    }
    if (outcome.first_error) {
        print_error(*outcome.first_error);
        return kStoppedOnError;
    }
    std::printf("%s\n", batch_summary_text(outcome.written, arguments.output_dir_text).c_str());
    return kCompleted;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        const pixmerle::cli::BatchArguments parsed =
            pixmerle::cli::parse_batch_arguments(arguments);
        if (parsed.help) {
            std::fputs(pixmerle::cli::usage_text().data(), stdout);
            return kCompleted;
        }
        return run(parsed);
    } catch (const pixmerle::cli::UsageError& e) {
        return bad_arguments(e.what());
    }
}
