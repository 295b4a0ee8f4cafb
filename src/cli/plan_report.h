// What --dry-run prints on standard output: one line per source as its fate is known,
// then a summary line. As text:
//   <source> -> <output> (<W>x<H>): write
//   <source> -> <output> (<W>x<H>): copy (never-enlarge)
//   <source> -> <output>: skip: exists
//   <source> -> <output>: skip: same name as <earlier source>
//   <source>: fail: <reason>
//   plan: N to write, N to skip, N failing; nothing written
// Under a size limit a written output may come out smaller than planned, which only its
// encodes can tell: the size reads "(at most <W>x<H>)".
// With --json, one object a line:
//   {"source":S,"output":O,"width":W,"height":H,"fate":"write"}
//   ("at_most":true after "height" under a size limit)
//   fate "copy", "skip-exists", "skip-same-name" (with "earlier":S) or "fail" (with "error":E);
//   "output" only once named, "width"/"height" only once the header is read.
//   {"summary":{"write":N,"skip":N,"fail":N},"settings":{"long-edge":"1920",...}}
//   (the settings the run was given that differ from their defaults, a preset's included,
//   by the names of the settings table: a flag true, any other its option's text)
// A copy counts among those to write, as the run counts it written.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "batch/run/batch_run.h"
#include "batch/settings/setting_table.h"

namespace pixmerle::cli {

class PlanReport : public BatchRunListener {
  public:
    // `size_limited`: the run holds its outputs to a size limit; `settings`: what it was
    // given.
    PlanReport(const std::vector<std::filesystem::path>& sources, bool json, bool size_limited,
               const RunSettings& settings)
        : sources_(sources), json_(json), size_limited_(size_limited), settings_(settings) {}

    void named(std::size_t index, const std::filesystem::path& output,
               std::optional<PixelSize> size) override;
    void planned(std::size_t index, PlannedOutput output) override;
    void skipped(std::size_t index, SkipReason reason, std::size_t earlier) override;
    void failed(std::size_t index, const std::string& message) override;

    // The summary line.
    std::string summary(const BatchRunOutcome& outcome) const;

  private:
    void print(std::size_t index, std::string_view text_fate, std::string_view json_fate,
               std::string_view json_extra);

    const std::vector<std::filesystem::path>& sources_;
    bool json_;
    bool size_limited_;
    const RunSettings& settings_;
    // The row being told about: the run names a row, then tells its fate.
    std::size_t named_index_ = 0;
    std::optional<std::filesystem::path> output_;
    std::optional<PixelSize> size_;
};

}  // namespace pixmerle::cli
