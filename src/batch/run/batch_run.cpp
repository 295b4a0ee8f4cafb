#include "batch/run/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/rule/rule_label.h"
#include "batch/run/image_need.h"
#include "batch/run/image_pipeline.h"
#include "batch/run/output_folder.h"
#include "batch/run/output_name.h"
#include "batch/run/output_path.h"
#include "batch/run/output_publisher.h"
#include "batch/run/photo_facts.h"
#include "codecs/writer_threads.h"
#include "imaging/pixels/raster.h"
#include "platform/available_memory.h"
#include "platform/file_publish.h"

namespace pixmerle {
namespace {

int cores() { return static_cast<int>(std::max(1u, std::thread::hardware_concurrency())); }

// A worker keeps its raster from image to image, but not a large one: memory a finished
// image held goes back before the next one is admitted by the budget.
constexpr std::size_t kKeptRasterBytes = std::size_t{16} << 20;

// Per worker: the syncs that run at once, so that the file system commits them together
// (more threads than this measured slower on ext4), and the finished outputs that may
// wait for theirs, so a worker rarely waits for the disk (their bytes count in the budget).
constexpr int kSyncsAtOncePerWorker = 4;
constexpr int kWaitingOutputsPerWorker = 32;

class Run {
  public:
    Run(const BatchRequest& request, BatchRunListener& listener, std::stop_token stop, int workers,
        int writer_threads)
        : request_(request),
          listener_(listener),
          stop_(std::move(stop)),
          budget_(request.memory_budget > 0 ? request.memory_budget : default_memory_budget()),
          root_(OutputRoot::open(path_from_utf8(request.output_dir_text))),
          rule_label_(rule_label(request.rule)),
          name_needs_size_(pattern_uses_size(request.image.naming.pattern)),
          name_needs_photo_(pattern_uses_photo(request.image.naming.pattern)),
          writer_threads_(writer_threads),
          held_need_(request.sources.size()),
          first_frame_only_(request.sources.size()),
          publisher_(kSyncsAtOncePerWorker * workers,
                     static_cast<std::size_t>(kWaitingOutputsPerWorker * workers),
                     [this](const OutputPublisher::Named& named) { named_output(named); }) {}

    void work() {
        const WriterThreadsScope writer_threads(writer_threads_);
        Raster raster;
        while (std::optional<Admitted> image = next_image()) {
            process(std::move(*image), raster);
            if (raster.stride() * static_cast<std::size_t>(raster.height()) > kKeptRasterBytes)
                raster = Raster();
        }
    }

    // Temporaries that killed runs left in the output folder go before the first image.
    void clean_output_folder() {
        if (!request_.dry_run && root_.folder) remove_stale_temporaries(*root_.folder);
    }

    // Once the workers are done: every output they handed over named and reported.
    void finish_publishing() { publisher_.finish(); }

    BatchRunOutcome outcome() {
        const std::lock_guard lock(mutex_);
        outcome_.untried = static_cast<int>(request_.sources.size()) - outcome_.written -
                           outcome_.skipped - outcome_.failed;
        outcome_.stopped = outcome_.untried > 0;
        return outcome_;
    }

  private:
    // The publisher's way in for one image's output. An image holds its need, and its
    // output's bytes (dirty pages), until the output is named: where the budget is what
    // limits a run, the next image waits for the disk as before; where it is not, no one
    // waits. The image's notes, whole by then (draw_and_write), wait with it.
    class HandOff final : public OutputHandOff {
      public:
        // `notes` and `reduced`: the row's notes and reduced note, whole before its output
        // is handed over.
        HandOff(Run& run, std::size_t row, const std::vector<std::string>& notes,
                const std::string& reduced)
            : run_(run), row_(row), notes_(notes), reduced_(reduced) {}
        void take(OutputFile file) override {
            const std::uint64_t bytes = file.size();
            {
                const std::lock_guard lock(run_.mutex_);
                run_.in_use_ += bytes;
                run_.keep_notes(row_, notes_, reduced_);
            }
            try {
                run_.publisher_.take(row_, std::move(file));
            } catch (const Error&) {
                const std::lock_guard lock(run_.mutex_);
                run_.in_use_ -= bytes;
                throw;
            }
        }

      private:
        Run& run_;
        std::size_t row_;
        const std::vector<std::string>& notes_;
        const std::string& reduced_;
    };

    // An image let start: prepared (its source open), or failed on the way.
    struct Admitted {
        std::size_t index;
        std::uint64_t need = 0;
        PreparedImage image;
        std::optional<std::string> error;
        bool named = false;  // image.output is settled
        std::optional<SkipReason> skip;
        std::size_t earlier = 0;  // SameNameEarlier: the source that takes the name
    };

    // A failure stops new images, unless the run keeps going or only plans.
    bool failure_stops() const {
        return outcome_.failed > 0 && !request_.keep_going && !request_.dry_run;
    }

    bool ending() const {
        return stop_.stop_requested() || failure_stops() || next_ >= request_.sources.size();
    }

    const std::filesystem::path& subfolder(std::size_t index) const {
        static const std::filesystem::path none;
        return request_.subfolders.empty() || request_.beside ? none : request_.subfolders[index];
    }

    // The text of the folder the image's output goes to, before its subfolder: the output
    // folder, or beside its source, the source's own folder.
    std::string folder_text_of(std::size_t index) const {
        if (!request_.beside) return request_.output_dir_text;
        const std::filesystem::path folder = request_.sources[index].parent_path();
        return folder.empty() ? std::string(".") : utf8_from_path(folder);
    }

    // The folder under which the image's output goes, held open: the output folder, or
    // beside its source, the source's folder, opened as the picker reaches it and held by
    // each of its images until written, so each output is made where its name was checked.
    const OutputRoot& root_of(std::size_t index) {
        if (!request_.beside) return root_;
        const std::string text = folder_text_of(index);
        if (!beside_root_ || beside_root_->path != path_from_utf8(text))
            beside_root_ = OutputRoot::open(path_from_utf8(text));
        return *beside_root_;
    }

    // A subfolder's temporaries that killed runs left go before its first image is looked
    // at, as the output folder's go before the run (beside their sources: each source
    // folder's). `found`: the subfolder as looked at.
    void clean_subfolder(std::size_t index, const BeneathFolder& found) {
        const std::filesystem::path folder =
            request_.beside ? path_from_utf8(folder_text_of(index)) : subfolder(index);
        if (request_.dry_run || folder.empty() || !found.complete || !found.folder ||
            !cleaned_.insert(folder.native()).second)
            return;
        remove_stale_temporaries(*found.folder);
    }

    // The folder the image's output is made in, created where missing: the one the last
    // image of the same subfolder had, held open since, or opened now.
    std::shared_ptr<const HeldFolder> output_folder_of(std::size_t index) {
        const std::filesystem::path& folder = subfolder(index);
        if (folder.empty()) return root_.folder;
        const std::lock_guard lock(held_mutex_);
        if (!held_ || held_subfolder_ != folder.native()) {
            held_ = open_output_subfolder(root_, folder, SubfolderUse::Create).folder;
            held_subfolder_ = folder.native();
        }
        return held_;
    }

    // Hands out the next image to process, in list order, once the budget lets it start;
    // images skipped on the way are told here. One worker picks at a time, so admission
    // keeps the list's order and a large image is not overtaken for ever by small ones.
    std::optional<Admitted> next_image() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, stop_, [this] { return !picking_ || ending(); });
        if (ending()) return std::nullopt;
        picking_ = true;
        std::optional<Admitted> admitted = pick(lock);
        picking_ = false;
        changed_.notify_all();
        return admitted;
    }

    // The image's output name settled, its source opened and its need weighed; a failure
    // on the way is kept for process() to tell, once the image has started. The name is
    // settled before the source is opened unless the pattern needs the size, so a re-run
    // over the same images opens nothing it will not write.
    Admitted prepare(std::size_t index) {
        Admitted admitted;
        admitted.index = index;
        admitted.image.settings = request_.image;
        try {
            allocation_failure_as_error([&] {
                const OutputRoot& root = root_of(index);
                const BeneathFolder found =
                    open_output_subfolder(root, subfolder(index), SubfolderUse::Check);
                if (request_.beside) admitted.image.folder = root.folder;
                if (request_.dry_run) {
                    check_output_root(root);
                    if (found.folder) check_files_can_be_created_in(*found.folder);
                }
                clean_subfolder(index, found);
                const HeldFolder* place = found.folder.get();
                const bool name_needs_header = name_needs_size_ || name_needs_photo_;
                if (!name_needs_header && !settle_name(admitted, place)) return;
                open_image(admitted.image, request_.sources[index], request_.rule);
                if (name_needs_header && !settle_name(admitted, place)) return;
                admitted.need = image_need(admitted.image);
            });
        } catch (const Error& e) {
            admitted.error = e.what();
        }
        return admitted;
    }

    // Gives the image its output name, claimed for it in this run; false when the image
    // is to be skipped. Throws Error for a name longer than the file system of `place`
    // (the output's folder, or the deepest part of it that exists) allows. Only the picking
    // worker calls it, one image at a time in list order.
    bool settle_name(Admitted& admitted, const HeldFolder* place) {
        const std::size_t index = admitted.index;
        PreparedImage& image = admitted.image;
        NameFields fields{.row = index + 1, .rows = request_.sources.size(), .rule = rule_label_};
        if (image.sized()) fields.size = image.target.size();
        std::optional<PhotoFacts> photo;
        if (name_needs_photo_) photo = photo_facts(image);
        if (photo) fields.photo = &*photo;
        image.unnumbered_name =
            output_file_name(request_.sources[index], request_.image.output_format,
                             request_.image.naming.pattern, fields);
        const auto path_of = [&](const std::string& name) {
            return output_path_in(folder_text_of(index), subfolder(index), name);
        };
        image.output = path_of(image.unnumbered_name);
        if (place != nullptr) check_name_fits(*place, image.unnumbered_name);
        admitted.named = true;
        const auto [claim, unclaimed] = claimed_.emplace(image.output.native(), index);
        if (request_.image.naming.if_exists == IfExists::Skip) {
            if (!unclaimed)
                admitted.skip = SkipReason::SameNameEarlier;
            else if (output_name_taken(image.output))
                admitted.skip = SkipReason::OutputExists;
            admitted.earlier = unclaimed ? index : claim->second;
            return !admitted.skip;
        }
        if (unclaimed && !output_name_taken(image.output)) return true;
        do {
            image.output = path_of(numbered_name(image.unnumbered_name, ++image.number));
        } while (claimed_.contains(image.output.native()) || output_name_taken(image.output));
        claimed_.emplace(image.output.native(), index);
        return true;
    }

    std::optional<Admitted> pick(std::unique_lock<std::mutex>& lock) {
        while (!ending()) {
            const std::size_t index = next_++;
            lock.unlock();  // file look-ups without holding up the workers that finish
            Admitted admitted = prepare(index);
            lock.lock();
            if (admitted.named) {
                listener_.named(index, admitted.image.output,
                                admitted.image.sized() ? std::optional(admitted.image.target.size())
                                                       : std::nullopt);
            }
            if (admitted.skip) {
                skip(index, *admitted.skip, admitted.earlier);
                continue;
            }
            if (request_.dry_run) {
                plan(admitted);
                continue;
            }
            const std::uint64_t need = admitted.need;
            changed_.wait(lock, stop_, [&] {
                return running_ == 0 || in_use_ + need <= budget_ || failure_stops();
            });
            if (stop_.stop_requested() || failure_stops()) {
                --next_;  // never started: it stays untried
                return std::nullopt;
            }
            in_use_ += need;
            held_need_[index] = need;
            first_frame_only_[index] = admitted.image.first_frame_only;
            ++running_;
            listener_.started(index);
            return admitted;
        }
        return std::nullopt;
    }

    void plan(const Admitted& admitted) {
        if (admitted.error) {
            fail(admitted.index, *admitted.error);
            return;
        }
        ++outcome_.written;
        listener_.planned(admitted.index, admitted.image.copies_source ? PlannedOutput::Copy
                                                                       : PlannedOutput::Write);
    }

    void skip(std::size_t index, SkipReason reason, std::size_t earlier) {
        ++outcome_.skipped;
        if (reason == SkipReason::SameNameEarlier) ++outcome_.same_name_skipped;
        listener_.skipped(index, reason, earlier);
    }

    void process(Admitted image, Raster& raster) {
        std::optional<ImageOutcome> result;
        std::vector<std::string> notes;
        std::string error = image.error.value_or("");
        bool abandoned = false;
        std::string reduced;
        if (!image.error) {
            HandOff hand_off(*this, image.index, notes, reduced);
            const OutputHandOffScope scope(&hand_off);
            const ImageWork work(stop_, [this, index = image.index](double done) {
                const std::lock_guard lock(mutex_);
                listener_.progress(index, done);
            });
            try {
                result = allocation_failure_as_error([&] {
                    if (!request_.beside) image.image.folder = output_folder_of(image.index);
                    return draw_and_write(std::move(image.image), raster, work, &notes, &reduced);
                });
            } catch (const Error& e) {
                error = e.what();
            } catch (const WorkStopped&) {
                abandoned = true;
            }
        }

        const std::lock_guard lock(mutex_);
        if (result == ImageOutcome::Handed) return;  // named_output() ends it
        release(image.index);
        if (abandoned) {
            listener_.abandoned(image.index);
        } else if (!result) {
            fail(image.index, error);
        } else if (*result == ImageOutcome::Written) {
            keep_notes(image.index, std::move(notes), std::move(reduced));
            write(image.index);
        } else if (*result == ImageOutcome::Skipped) {
            skip(image.index, SkipReason::OutputExists, image.index);
        }
        changed_.notify_all();
    }

    void write(std::size_t index) {
        ++outcome_.written;
        RowNotes kept;
        if (auto node = notes_.extract(index)) kept = std::move(node.mapped());
        if (!kept.reduced.empty()) listener_.reduced(index, kept.reduced);
        if (first_frame_only_[index]) listener_.first_frame_only(index);
        if (!kept.notes.empty()) listener_.noted(index, kept.notes);
        listener_.written(index);
    }

    void keep_notes(std::size_t index, std::vector<std::string> notes, std::string reduced) {
        if (!notes.empty() || !reduced.empty())
            notes_[index] = {.notes = std::move(notes), .reduced = std::move(reduced)};
    }

    void fail(std::size_t index, const std::string& error) {
        ++outcome_.failed;
        if (!outcome_.first_error) outcome_.first_error = error;
        listener_.failed(index, error);
    }

    void release(std::size_t index) {
        in_use_ -= held_need_[index];
        --running_;
    }

    void named_output(const OutputPublisher::Named& named) {
        const std::lock_guard lock(mutex_);
        in_use_ -= named.bytes;
        release(named.row);
        if (named.stopped) {
            listener_.abandoned(named.row);
        } else if (!named.result) {
            fail(named.row, named.error);
        } else if (*named.result == WriteResult::Written) {
            if (named.next_name) listener_.named(named.row, *named.next_name, std::nullopt);
            write(named.row);
        } else {
            skip(named.row, SkipReason::OutputExists, named.row);
        }
        changed_.notify_all();
    }

    const BatchRequest& request_;
    BatchRunListener& listener_;
    std::stop_token stop_;
    const std::uint64_t budget_;
    const OutputRoot root_;
    // Beside their sources: the folder of the source the picker last reached.
    std::optional<OutputRoot> beside_root_;
    const std::string rule_label_;
    const bool name_needs_size_;
    const bool name_needs_photo_;
    const int writer_threads_;
    // Every output name given out so far, with the source it went to (the picker's alone).
    // Kept as plain text: a path object would hold a list of its parts for each of them.
    std::unordered_map<std::filesystem::path::string_type, std::size_t> claimed_;
    // The subfolders whose stale temporaries were looked for (the picker's alone).
    std::unordered_set<std::filesystem::path::string_type> cleaned_;
    // The subfolder the last image was made in, held open (the workers', under its lock).
    std::mutex held_mutex_;
    std::filesystem::path::string_type held_subfolder_;
    std::shared_ptr<const HeldFolder> held_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t next_ = 0;  // the first index not yet handed out
    bool picking_ = false;
    std::uint64_t in_use_ = 0;
    std::vector<std::uint64_t> held_need_;  // by row, from its start to its end
    std::vector<char> first_frame_only_;    // by row, set at its start
    // An output's notes, and the note of an output that shrank to fit its size limit.
    struct RowNotes {
        std::vector<std::string> notes;
        std::string reduced;
    };
    // By row, from its output's hand-over (or its write) until it is told written; only the
    // rows that have any, so a long list of plain images holds none.
    std::unordered_map<std::size_t, RowNotes> notes_;
    int running_ = 0;
    BatchRunOutcome outcome_;
    // Last: its threads report to the members above, so it ends before them.
    OutputPublisher publisher_;
};

}  // namespace

int worker_count(int jobs, std::size_t sources) {
    if (sources == 0) return 0;
    const int wanted = jobs > 0 ? jobs : cores();
    const int cap = kMaxWorkersPerCore * cores();
    return static_cast<int>(
        std::min<std::size_t>(sources, static_cast<std::size_t>(std::min(wanted, cap))));
}

std::uint64_t default_memory_budget() {
    constexpr std::uint64_t kWithoutReading = std::uint64_t{2} << 30;
    const std::optional<std::uint64_t> available = available_memory_bytes();
    return available ? *available / 2 : kWithoutReading;
}

BatchRunOutcome run_batch(const BatchRequest& request, BatchRunListener& listener,
                          std::stop_token stop) {
    const int count = worker_count(request.jobs, request.sources.size());
    // Threads the images leave idle go to the writers; with more images than threads, none.
    // The same cap as the workers': --jobs 1000 over two images is not 500 threads each.
    const int threads =
        std::min(request.jobs > 0 ? request.jobs : cores(), kMaxWorkersPerCore * cores());
    Run run(request, listener, std::move(stop), count, std::max(1, threads / std::max(count, 1)));
    run.clean_output_folder();
    {
        std::vector<std::jthread> workers;
        for (int i = 0; i < count; ++i) workers.emplace_back([&run] { run.work(); });
    }
    run.finish_publishing();
    // Once for the run, not after every name: a name lost to a power cut before this is
    // written again by the next run.
    sync_published_folders();
    return run.outcome();
}

}  // namespace pixmerle
