// A batch run on worker threads, shared by the command line and the window. It knows
// nothing of terminals or widgets: what happens to each image is told to a listener,
// which the window marshals to its own thread.
//
// The rules of a run:
// - Workers: at most one per source, and at most `jobs` (default one per core), never
//   more than kMaxWorkersPerCore per core (worker_count). Each worker owns its working
//   raster and holds one image at a time. Threads the workers leave idle (fewer images
//   than jobs) go to the writers (writer_threads.h), shared out evenly.
// - Memory: before an image starts, its need is estimated from its header (image_need.h).
//   It starts only when the needs of the images in progress plus its own fit the budget;
//   when nothing is in progress it starts whatever its need, so an image larger than the
//   whole budget is still done. Images start in list order.
// - Output names: each source's comes from the pattern (output_name.h), in the source's
//   subfolder; it is settled in list order, before the source is opened unless the
//   pattern needs the output's size or the photo's data (photo_facts.h).
// - Same output name: of the sources whose output names agree, the first in the list is
//   the only one that may write it; every later one is skipped (SameNameEarlier), whatever
//   the worker count and whether or not the first one succeeds. With IfExists::Number the
//   later one takes the first free numbered name instead.
// - Existing outputs are never replaced (OutputExists), even one that appears during the
//   write; with IfExists::Number the output goes on to the next free numbered name, each
//   taken atomically, so two runs never write the same name.
// - Subfolders are created as their first output is written (output_folder.h). The run
//   holds the output folder open and opens each subfolder from it: every output is made
//   and named relative to those descriptors, so nothing lands outside the output folder
//   whatever is swapped for a link meanwhile. Beside their sources, each source's folder
//   is opened once as its first image is named and held by its images until they are
//   written: a folder swapped for a link after that moves no output.
// - Dry run: every source's name is settled and its header read as in a run, and nothing
//   is written or created; an image that would be written is planned (as a copy where
//   the run would copy it), failures do not stop it.
// - Failures: without keep_going the first failure stops new images, and the images in
//   progress finish; with keep_going every image is tried.
// - Stop: a stop request starts no new image, and the images in progress are abandoned
//   between two rows of their redraw or of a row-wise writer (image_work.h), or, inside a
//   library call that cannot be stopped (a whole-image decode, a HEIC or AVIF encode), once
//   it returns, its result thrown away. Never a partial file.
// - Before the first image, temporary files that killed runs left in the output folder,
//   and that no live process holds, are removed (platform/file_publish.h); those of a
//   subfolder before its first image is looked at. Not in a dry run.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/file_types.h"
#include "batch/rule/resize_rule.h"
#include "batch/run/image_settings.h"
#include "imaging/pixels/pixel_size.h"

namespace pixmerle {

// What a dry run plans for an image it would not skip.
enum class PlannedOutput {
    Write,  // drawn and written
    Copy,   // left as it is: the source's bytes copied (PreparedImage::copies_source)
};

enum class SkipReason {
    OutputExists,     // a file of the output name was there first; it was left alone
    SameNameEarlier,  // an earlier source in the list has the same output name
};

// What a run says about its images, by their index in BatchRequest::sources. Calls come
// from the run's threads, one at a time (never two at once). An image that is processed
// gets started, any number of progress calls, then exactly one of written, skipped, failed
// or abandoned; an image skipped before it starts gets skipped only; an image never reached
// (a stop) gets nothing.
// The run's workers wait while a call runs: return quickly (post to your own thread,
// never wait for it).
class BatchRunListener {
  public:
    virtual ~BatchRunListener() = default;
    // The image's output name is settled: `output`, and its size when the header has been
    // read (a pattern that needs it, or a dry run). Before skipped, started or planned.
    // Told once more, just before written, when another process took the settled name
    // while the image was made and IfExists::Number gave the output the next free one:
    // `output` that name, `size` nullopt (the first call's stands). The last name told before
    // written is the output's.
    virtual void named(std::size_t /*index*/, const std::filesystem::path& /*output*/,
                       std::optional<PixelSize> /*size*/) {}
    // Dry run only: the image would be written, or copied, in place of started and written.
    virtual void planned(std::size_t /*index*/, PlannedOutput /*output*/) {}
    virtual void started(std::size_t /*index*/) {}
    virtual void written(std::size_t /*index*/) {}
    // Told just before written() when the source is animated and its output holds the
    // first frame only (animations not kept, or a format that holds none).
    virtual void first_frame_only(std::size_t /*index*/) {}
    // Before written: the output had to shrink below the rule's size to fit the size
    // limit; `note` names the file, the size written, its dimensions and quality.
    virtual void reduced(std::size_t /*index*/, const std::string& /*note*/) {}
    // Just before written: what the output could not keep of its source (its damaged or
    // oversized metadata blocks, its file date), each a sentence ("EXIF left out: damaged");
    // never an error.
    virtual void noted(std::size_t /*index*/, const std::vector<std::string>& /*notes*/) {}
    // `earlier`: for SameNameEarlier, the index of the source that takes the name;
    // otherwise `index` itself.
    virtual void skipped(std::size_t /*index*/, SkipReason /*reason*/, std::size_t /*earlier*/) {}
    // `message`: the ordinary error's text, as the window's error box and the command
    // line show it after "错误：".
    virtual void failed(std::size_t /*index*/, const std::string& /*message*/) {}
    // A stop came while the image was in progress: nothing was written for it.
    virtual void abandoned(std::size_t /*index*/) {}
    // `done`: the share of the image's redraw and encoding done so far, 0 to 1, told in
    // small steps as rows are finished (image_work.h); it may repeat or, from two threads,
    // come a step out of order.
    virtual void progress(std::size_t /*index*/, double /*done*/) {}
};

struct BatchRequest {
    std::vector<std::filesystem::path> sources;
    std::string output_dir_text;      // used unchanged (output_path.h)
    ResizeRule rule;                  // one rule for the whole run
    int jobs = 0;                     // workers wanted; 0: one per core (see worker_count)
    std::uint64_t memory_budget = 0;  // bytes; 0: default_memory_budget()
    bool keep_going = false;          // a failed image does not stop the run
    ImageSettings image = {};         // what shapes every output beyond the rule
    bool dry_run = false;             // plan only: headers read, nothing written
    // Empty, or one per source: the folder its output goes to under the output folder,
    // relative and free of ".." (empty: the output folder itself).
    std::vector<std::filesystem::path> subfolders = {};
    // Each output goes into its source's own folder (held open as the output folder is),
    // output_dir_text and subfolders unused; the name pattern must then differ from the
    // source's own name (pattern_names_source), which the caller checks.
    bool beside = false;
};

struct BatchRunOutcome {
    int written = 0;  // in a dry run: planned
    int skipped = 0;
    int failed = 0;
    int same_name_skipped = 0;  // of `skipped`: SameNameEarlier
    int untried = 0;            // neither written, skipped nor failed: a stop, or a failure
    std::optional<std::string> first_error;  // the message of the first failure
    bool stopped = false;  // images were left untried (a stop, or a failure without keep_going)
};

inline constexpr int kMaxWorkersPerCore = 4;

// The workers a run of `sources` images gets for `jobs` wanted (0: one per core): at most
// `sources`, at most kMaxWorkersPerCore x cores, at least 1 when there is an image.
int worker_count(int jobs, std::size_t sources);

// Half the memory the machine has available now (platform/available_memory.h); 2 GiB
// when that cannot be read.
std::uint64_t default_memory_budget();

// Runs the whole batch and returns when it has ended; blocks the calling thread (the
// window calls it from a thread of its own). Per image: skip when the output name is
// taken (by an existing file or an earlier source), otherwise decode, size the raster by
// the rule, redraw and write (image_pipeline.h). Never throws for an image's failure;
// that is told to the listener and counted.
BatchRunOutcome run_batch(const BatchRequest& request, BatchRunListener& listener,
                          std::stop_token stop = {});

}  // namespace pixmerle
