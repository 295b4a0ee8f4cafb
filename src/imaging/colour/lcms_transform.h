// An owned Little CMS transform, held by the conversions' headers without lcms2.h.
#pragma once

#include <memory>

namespace pixmerle {

// Deletes a cmsHTRANSFORM (cmsDeleteTransform).
struct LcmsTransformDeleter {
    void operator()(void* transform) const;
};

using LcmsTransform = std::unique_ptr<void, LcmsTransformDeleter>;

}  // namespace pixmerle
