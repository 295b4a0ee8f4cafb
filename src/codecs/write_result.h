// What a writer did with an output path. Writers never replace an existing file: when a
// file of that name appears before the finished output is put in place, nothing is
// written and the result says so.
#pragma once

namespace pixmerle {

enum class WriteResult {
    Written,        // the output file now exists, complete
    AlreadyExists,  // a file of that name was there first; it was left alone
    Handed,         // finished and given to the thread's output hand-off (output_file.h),
                    // which names it and tells the result
};

}  // namespace pixmerle
