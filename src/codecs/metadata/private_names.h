// What --metadata no-location takes out, decided by what a property's name says rather
// than by a list of known tags, so that a namespace no list foresaw (a drone maker's
// GPS*, a video schema's shotLocation) is covered as well as EXIF, XMP and IPTC.
#pragma once

#include <string_view>

namespace pixmerle {

// Whether a property named `name` holds a place, a person's contact details or what
// identifies one camera or one image. `name` is a single name without its namespace: an
// EXIF tag ("GPSLatitude"), an XMP property or structure field ("ShotLocation",
// "CiAdrCity"), an IPTC dataset ("ProvinceState"), a PNG text keyword ("Location"). True
// when:
// - the name begins with "GPS" (in any case), or
// - one of its words (split at case changes, digits and punctuation: "ShotLocation" is
//   "Shot" "Location", "CiEmailWork" is "Ci" "Email" "Work") is, in any case, Latitude,
//   Longitude, Altitude, Location, Sublocation, City, Province, Country, Address, Postal,
//   Geo, Contact, Email, Phone, Telephone or Serial, or
// - it is State, ImageUniqueID, OwnerName or CameraOwnerName;
// except SubjectLocation, a point of the frame rather than a place.
bool names_private_data(std::string_view name);

}  // namespace pixmerle
