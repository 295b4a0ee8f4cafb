// pixmerle-batch: the batch engine without a window. Exit 0 when the run completes, 1
// when it stopped on an error (or, with --keep-going, when any image failed), 2 for
// arguments that do not form a run, 128 + the signal's number when told to stop.
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/batch_texts.h"
#include "batch/run/batch_run.h"
#include "batch/run/batch_summary.h"
#include "cli/batch_arguments.h"
#include "cli/cli_texts.h"
#include "cli/plan_report.h"
#include "cli/progress_line.h"
#include "cli/run_report.h"
#include "cli/source_list.h"
#include "cli/visible_text.h"
#include "common/interface_language.h"
#include "common/presets.h"
#include "common/settings_file.h"
#include "platform/termination_signals.h"

namespace {

constexpr int kCompleted = 0;
constexpr int kStoppedOnError = 1;
constexpr int kBadArguments = 2;

void print_line(std::FILE* stream, std::string_view line) {
    std::fprintf(stream, "%.*s\n", static_cast<int>(line.size()), line.data());
}

int bad_arguments(const std::string& message) {
    // The error and where to read more, so the error stays in view.
    print_line(stderr, pixmerle::cli::error_line(message));
    print_line(stderr, pixmerle::cli::texts::kSeeHelp);
    return kBadArguments;
}

// Before anything is created: an output that is not a folder ends the run, and so, without
// --keep-going, does a given file that does not exist (each is said).
bool ready_to_run(const pixmerle::cli::BatchArguments& arguments) {
    using namespace pixmerle;
    std::error_code code;
    const std::filesystem::path folder = path_from_utf8(arguments.output_dir_text);
    if (!arguments.beside && std::filesystem::exists(folder, code) &&
        !std::filesystem::is_directory(folder, code)) {
        print_line(stderr, cli::error_line(texts::cannot_use_folder(arguments.output_dir_text,
                                                                    texts::kNotAFolder)));
        return false;
    }
    if (arguments.keep_going) return true;  // each fails in its line, the others are made
    bool ready = true;
    for (const std::filesystem::path& file : arguments.files) {
        if (std::filesystem::exists(std::filesystem::symlink_status(file, code))) continue;
        print_line(stderr, cli::error_line(utf8_from_path(file) + ": " +
                                           std::string(cli::texts::kNoSuchFile)));
        ready = false;
    }
    return ready;
}

// Creates the output folder, with its parents, when it does not exist, and says so.
// Returns false, having said why, when it cannot.
bool make_output_folder(const std::string& folder_text) {
    const std::filesystem::path folder = pixmerle::path_from_utf8(folder_text);
    std::error_code code;
    if (std::filesystem::exists(folder, code)) return true;
    if (!std::filesystem::create_directories(folder, code) && code) {
        print_line(stderr, pixmerle::cli::error_line("Cannot create folder \"" + folder_text +
                                                     "\". " + code.message()));
        return false;
    }
    print_line(stderr,
               "pixmerle-batch: " + std::string(pixmerle::cli::texts::kCreatedOutputFolder) +
                   pixmerle::cli::visible_text(folder_text));
    return true;
}

void print_note(std::string_view note) {
    print_line(stderr, "pixmerle-batch: " + std::string(note));
}

// The files and folders the arguments and the list name, the folders walked. Returns
// false, having said why, when the list cannot be read.
bool collect_sources(const pixmerle::cli::BatchArguments& arguments,
                     pixmerle::cli::SourceList& sources) {
    using namespace pixmerle;
    for (const std::filesystem::path& argument : arguments.files)
        cli::add_source(sources, argument, arguments.recursive);
    if (arguments.files_from) {
        const bool standard_input = *arguments.files_from == "-";
        std::FILE* list = standard_input ? stdin : std::fopen(arguments.files_from->c_str(), "rb");
        const int open_error = errno;
        std::optional<std::string> stopped;
        int read_error = 0;
        if (list != nullptr) {
            errno = 0;
            stopped = cli::add_listed_sources(sources, list, arguments.nul_separated,
                                              arguments.recursive);
            read_error = errno;
            if (!standard_input) std::fclose(list);
        } else {
            stopped = std::generic_category().message(open_error);
        }
        if (stopped) {
            // A folder opens as a file and fails only at its first read.
            const std::string reason =
                read_error == EISDIR
                    ? "It is a folder: give it without --files-from to resize its images"
                    : *stopped;
            print_line(stderr, cli::error_line("Cannot read the list \"" + *arguments.files_from +
                                               "\". " + reason));
            return false;
        }
    }
    for (const std::string& note : sources.notes) print_note(note);
    return true;
}

int plan(const pixmerle::BatchRequest& request, const pixmerle::cli::BatchArguments& arguments) {
    using namespace pixmerle;
    cli::PlanReport report(request.sources, arguments.json, request.image.size_limit.has_value(),
                           arguments);
    const BatchRunOutcome outcome = run_batch(request, report);
    wait_for_termination_in_progress();
    print_line(stdout, report.summary(outcome));
    return outcome.failed > 0 ? kStoppedOnError : kCompleted;
}

// The classic summary and, below it, the line that counts what was not written.
// `shown_folder`: where the outputs went, as the summary names it.
void print_summary(const pixmerle::BatchRunOutcome& outcome, const std::string& shown_folder) {
    using namespace pixmerle;
    print_line(stdout, batch_summary_text(outcome.written, shown_folder));
    if (const std::string line = batch_outcome_line(outcome, texts::kOutcomeFailedTailErrorLines);
        !line.empty())
        print_line(stdout, line);
    std::fflush(stdout);
}

// The run in progress, for a signal to end with its summary.
struct RunInProgress {
    const pixmerle::cli::RunReport& report;
    pixmerle::cli::ProgressLine& progress;
    const std::string& shown_folder;
};
std::atomic<const RunInProgress*> g_run_in_progress{nullptr};

void say_what_was_written(int) {
    const RunInProgress* run = g_run_in_progress.exchange(nullptr);
    if (run == nullptr) return;
    run->progress.end_line();
    print_summary(run->report.so_far(), run->shown_folder);
}

// Throws UsageError for an option that no output of the run reads.
int run(const pixmerle::cli::BatchArguments& arguments) {
    using namespace pixmerle;
    cli::SourceList sources;
    sources.output_folder = path_from_utf8(arguments.output_dir_text);
    if (!collect_sources(arguments, sources)) return kStoppedOnError;
    // Only now are the formats of a folder's or a list's files known.
    cli::check_settings_are_read(arguments, sources.files);

    const BatchRequest request{.sources = std::move(sources.files),
                               .output_dir_text = arguments.output_dir_text,
                               .rule = arguments.rule,
                               .jobs = arguments.jobs,
                               .memory_budget = arguments.memory_budget,
                               .keep_going = arguments.keep_going,
                               .image = arguments.image,
                               .dry_run = arguments.dry_run,
                               .subfolders = std::move(sources.subfolders),
                               .beside = arguments.beside};
    if (arguments.dry_run) return plan(request, arguments);
    if (!ready_to_run(arguments)) return kStoppedOnError;

    cli::ProgressLine progress(arguments.quiet);
    cli::RunReport report(request.sources, request.keep_going, progress);
    const std::string shown_folder = arguments.beside
                                         ? std::string(texts::kSummaryBesideSources)
                                         : cli::visible_text(arguments.output_dir_text);
    const RunInProgress in_progress{report, progress, shown_folder};
    g_run_in_progress.store(&in_progress);  // from the output folder on, a stop says it
    if (!arguments.beside && !make_output_folder(arguments.output_dir_text)) {
        if (g_run_in_progress.exchange(nullptr) == nullptr) wait_for_termination_in_progress();
        return kStoppedOnError;
    }
    const BatchRunOutcome outcome = run_batch(request, report);
    // A signal that came during the run ends it, its thread saying the summary so far, and
    // nothing the stop made of the run is said as a failure; whoever takes the run first
    // says its summary.
    wait_for_termination_in_progress();
    if (g_run_in_progress.exchange(nullptr) == nullptr) wait_for_termination_in_progress();
    progress.clear();
    if (outcome.first_error && !arguments.keep_going) print_line(stderr, report.first_failure());
    print_summary(outcome, shown_folder);
    return outcome.failed > 0 ? kStoppedOnError : kCompleted;
}

// The config.ini the window uses (common/settings_file.h), or nullopt without a program folder.
std::optional<pixmerle::TDM> settings_file() {
    pixmerle::TDM settings;
    try {
        settings.DataModuleCreate();
    } catch (const pixmerle::Error&) {
        return std::nullopt;
    }
    return settings;
}

// The presets of the settings file; each one skipped is said on standard error.
std::vector<pixmerle::Preset> presets(const std::optional<pixmerle::TDM>& settings) {
    if (!settings) return pixmerle::built_in_presets();  // no program folder: none saved
    pixmerle::LoadedPresets loaded = pixmerle::load_presets(settings->config_file());
    for (const std::string& problem : loaded.problems)
        print_line(stderr, "pixmerle-batch: " + pixmerle::cli::visible_text(problem));
    return std::move(loaded.presets);
}

}  // namespace

int main(int argc, char** argv) {
    // Before any thread starts, so every thread leaves these signals to the waiting one.
    pixmerle::end_cleanly_on_termination_signals();
    pixmerle::say_on_termination(say_what_was_written);
    // The window's language setting and the locale choose the command line's, as the window's.
    const std::optional<pixmerle::TDM> settings = settings_file();
    pixmerle::use_language(pixmerle::chosen_language(
        settings ? settings->setting(pixmerle::kLanguageKey) : std::nullopt));
    const std::vector<std::string_view> arguments(argv + 1, argv + argc);
    try {
        const std::vector<pixmerle::Preset> known_presets = presets(settings);
        const pixmerle::cli::BatchArguments parsed =
            pixmerle::cli::parse_batch_arguments(arguments, known_presets);
        switch (parsed.command) {
            case pixmerle::cli::BatchCommand::ListPresets:
                std::fputs(pixmerle::cli::preset_list_text(known_presets).c_str(), stdout);
                return kCompleted;
            case pixmerle::cli::BatchCommand::Help:
                std::fputs(pixmerle::cli::usage_text().c_str(), stdout);
                return kCompleted;
            case pixmerle::cli::BatchCommand::Version:
                print_line(stdout, "pixmerle-batch " PIXMERLE_VERSION_TEXT);
                return kCompleted;
            case pixmerle::cli::BatchCommand::Run:
                return run(parsed);
        }
    } catch (const pixmerle::cli::UsageError& e) {
        return bad_arguments(e.what());
    }
    return kBadArguments;
}
