// The names no-location removes, decided by their words: the tags of the probe,
// names of schemas no list knows, and the near misses that must stay (the camera, the
// copyright, words that only look like places).
#include "codecs/metadata/private_names.h"

#include <gtest/gtest.h>

namespace pixmerle {
namespace {

TEST(PrivateNames, PlacesContactsAndIdentifiersGoAndTheirLookalikesStay) {
    const char* const removed[] = {
        "GPSLatitude", "GPSDOP", "GpsLongtitude", "gpsVersionID", "AbsoluteAltitude",
        "shotLocation", "City", "State", "ProvinceState", "Sub-location", "sublocation",
        "CountryCode", "Country-PrimaryLocationName", "CreatorContactInfo", "CiAdrCity",
        "CiEmailWork", "LicensorTelephone1", "LicensorStreetAddress", "Contact",
        "GeoTiffDirectory", "BodySerialNumber", "CameraSerialNumber", "ImageUniqueID",
        "OwnerName", "CameraOwnerName", "Location",
    };
    const char* const kept[] = {
        "DateTimeOriginal", "Make", "Model", "LensModel", "ExposureTime", "FNumber",
        "Copyright", "Artist", "creator", "title", "Owner", "CopyrightOwnerName",
        "UniqueCameraModel", "SubjectLocation", "ClassifyState", "BadFaxLines",
        "MatrixWorldToScreen", "Capacity", "Allocation", "Caption-Abstract", "",
    };
    for (const char* name : removed) EXPECT_TRUE(names_private_data(name)) << name;
    for (const char* name : kept) EXPECT_FALSE(names_private_data(name)) << name;
}

}  // namespace
}  // namespace pixmerle
