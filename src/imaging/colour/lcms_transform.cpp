/*
 * Defines the deleter here so headers need not include lcms2.h.
 */
#include "imaging/colour/lcms_transform.h"

#include <lcms2.h>

namespace pixmerle {

void LcmsTransformDeleter::operator()(void* transform) const { cmsDeleteTransform(transform); }

}  // namespace pixmerle
