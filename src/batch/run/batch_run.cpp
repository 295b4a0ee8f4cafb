#include "batch/run/batch_run.h"

#include <algorithm>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "base/error.h"
#include "base/path_text.h"
#include "batch/run/image_need.h"
#include "batch/run/output_path.h"
#include "batch/run/output_publisher.h"
#include "batch/run/resize_image_file.h"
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

// Each source's output name, computed once for the run.
std::vector<std::filesystem::path> output_names(const BatchRequest& request) {
    std::vector<std::filesystem::path> names;
    names.reserve(request.sources.size());
    for (const std::filesystem::path& source : request.sources)
        names.push_back(
            output_path_for(request.output_dir_text, source, request.image.output_format));
    return names;
}

// For each source, the earlier source that has the same output name, if any.
std::vector<std::optional<std::size_t>> earlier_owners(
    const std::vector<std::filesystem::path>& names) {
    std::map<std::filesystem::path, std::size_t> first_with_name;
    std::vector<std::optional<std::size_t>> owners(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        const auto [at, inserted] = first_with_name.emplace(names[i], i);
        if (!inserted) owners[i] = at->second;
    }
    return owners;
}

class Run {
  public:
    Run(const BatchRequest& request, BatchRunListener& listener, std::stop_token stop, int workers,
        int writer_threads)
        : request_(request),
          listener_(listener),
          stop_(std::move(stop)),
          budget_(request.memory_budget > 0 ? request.memory_budget : default_memory_budget()),
          outputs_(output_names(request)),
          owners_(earlier_owners(outputs_)),
          writer_threads_(writer_threads),
          held_need_(request.sources.size()),
          first_frame_only_(request.sources.size()),
          notes_(request.sources.size()),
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
        HandOff(Run& run, std::size_t row, const std::vector<std::string>& notes)
            : run_(run), row_(row), notes_(notes) {}
        void take(OutputFile file) override {
            const std::uint64_t bytes = file.size();
            {
                const std::lock_guard lock(run_.mutex_);
                run_.in_use_ += bytes;
                run_.notes_[row_] = notes_;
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
    };

    // An image let start: prepared (its source open), or failed on the way.
    struct Admitted {
        std::size_t index;
        std::uint64_t need = 0;
        PreparedImage image;
        std::optional<std::string> error;
    };

    bool ending() const {
        return stop_.stop_requested() || (outcome_.failed > 0 && !request_.keep_going) ||
               next_ >= request_.sources.size();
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

    // The image's output name looked at, its source opened and its need weighed; a failure
    // on the way is kept for process() to tell, once the image has started.
    Admitted prepare(std::size_t index) {
        Admitted admitted;
        admitted.index = index;
        try {
            allocation_failure_as_error([&] {
                admitted.image = prepare_image(request_.sources[index], outputs_[index],
                                               request_.rule, request_.image);
                if (!admitted.image.taken) admitted.need = image_need(admitted.image);
            });
        } catch (const Error& e) {
            admitted.error = e.what();
        }
        return admitted;
    }

    std::optional<Admitted> pick(std::unique_lock<std::mutex>& lock) {
        while (!ending()) {
            const std::size_t index = next_++;
            if (const std::optional<std::size_t> owner = owners_[index]) {
                skip(index, SkipReason::SameNameEarlier, *owner);
                continue;
            }
            lock.unlock();  // file look-ups without holding up the workers that finish
            Admitted admitted = prepare(index);
            lock.lock();
            if (admitted.image.taken) {
                skip(index, SkipReason::OutputExists, index);
                continue;
            }
            const std::uint64_t need = admitted.need;
            changed_.wait(lock, stop_, [&] {
                return running_ == 0 || in_use_ + need <= budget_ ||
                       (outcome_.failed > 0 && !request_.keep_going);
            });
            if (stop_.stop_requested() || (outcome_.failed > 0 && !request_.keep_going)) {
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
        if (!image.error) {
            HandOff hand_off(*this, image.index, notes);
            const OutputHandOffScope scope(&hand_off);
            const ImageWork work(stop_, [this, index = image.index](double done) {
                const std::lock_guard lock(mutex_);
                listener_.progress(index, done);
            });
            try {
                result = allocation_failure_as_error(
                    [&] { return draw_and_write(std::move(image.image), raster, work, &notes); });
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
            notes_[image.index] = std::move(notes);
            write(image.index);
        } else if (*result == ImageOutcome::Skipped) {
            skip(image.index, SkipReason::OutputExists, image.index);
        }
        changed_.notify_all();
    }

    void write(std::size_t index) {
        ++outcome_.written;
        if (first_frame_only_[index]) listener_.first_frame_only(index);
        if (const std::vector<std::string> notes = std::exchange(notes_[index], {}); !notes.empty())
            listener_.noted(index, notes);
        listener_.written(index);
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
        if (!named.result) {
            fail(named.row, named.error);
        } else if (*named.result == WriteResult::Written) {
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
    const std::vector<std::filesystem::path> outputs_;
    const std::vector<std::optional<std::size_t>> owners_;
    const int writer_threads_;

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::size_t next_ = 0;  // the first index not yet handed out
    bool picking_ = false;
    std::uint64_t in_use_ = 0;
    std::vector<std::uint64_t> held_need_;  // by row, from its start to its end
    std::vector<char> first_frame_only_;    // by row, set at its start
    // By row, from its output's hand-over (or its write) until it is told written.
    std::vector<std::vector<std::string>> notes_;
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
    remove_stale_temporaries(path_from_utf8(request.output_dir_text));
    const int count = worker_count(request.jobs, request.sources.size());
    // Threads the images leave idle go to the writers; with more images than threads, none.
    // The same cap as the workers': --jobs 1000 over two images is not 500 threads each.
    const int threads =
        std::min(request.jobs > 0 ? request.jobs : cores(), kMaxWorkersPerCore * cores());
    Run run(request, listener, std::move(stop), count, std::max(1, threads / std::max(count, 1)));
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
