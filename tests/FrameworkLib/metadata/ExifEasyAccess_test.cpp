// The easy-access lookups against Exiv2's own functions of the same names.
#include <gtest/gtest.h>

#include "ExifEasyAccess.h"
#include "ExifKeyList.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <algorithm>
#include <string>
#include <vector>

namespace {

using Lookup = Exiv2::ExifData::const_iterator (*)(const Exiv2::ExifData&);

// Every named tag of every group Exiv2 knows, as a key.
std::vector<std::string> everyNamedKey()
{
    std::vector<std::string> keys;
    for (const Exiv2::GroupInfo* group = Exiv2::ExifTags::groupList(); group && group->tagList_; ++group) {
        for (const Exiv2::TagInfo* tag = group->tagList_(); tag && tag->tag_ != 0xffff; ++tag)
            keys.push_back(std::string("Exif.") + group->groupName_ + "." + tag->name_);
    }
    return keys;
}

void add(Exiv2::ExifData& exif, const std::string& key, const char* value)
{
    Exiv2::Exifdatum datum{Exiv2::ExifKey(key)};
    datum.setValue(value);
    exif.add(datum);
}

// The keys the library's lookup finds, in the order it prefers them: each
// named key alone shows whether it is in the list; with all of them present
// the one found is the first of those left.
std::vector<std::string> libraryOrder(Lookup lookup, const std::vector<std::string>& candidates)
{
    std::vector<std::string> found;
    for (const std::string& key : candidates) {
        Exiv2::ExifData exif;
        try {
            add(exif, key, "7");
        } catch (const Exiv2::AnyError&) {
            continue;
        }
        if (lookup(exif) != exif.end())
            found.push_back(key);
    }
    std::vector<std::string> ordered;
    while (!found.empty()) {
        Exiv2::ExifData exif;
        for (auto it = found.rbegin(); it != found.rend(); ++it)
            add(exif, *it, "7");
        const auto first = lookup(exif);
        if (first == exif.end())
            break;
        ordered.push_back(first->key());
        found.erase(std::find(found.begin(), found.end(), first->key()));
    }
    return ordered;
}

TEST(ExifEasyAccess, KeyListsAreTheLibrarysInItsOrder)
{
    Exiv2::LogMsg::setLevel(Exiv2::LogMsg::mute);
    const std::vector<std::string> keys = everyNamedKey();
    ASSERT_GT(keys.size(), 1000u);
    const struct {
        const char* name;
        Lookup library;
        const ExifKeyList& ours;
    } lists[] = {
        {"orientation", Exiv2::orientation, ExifEasyAccess::orientationKeys()},
        {"lensName", Exiv2::lensName, ExifEasyAccess::lensNameKeys()},
        {"focalLength", Exiv2::focalLength, ExifEasyAccess::focalLengthKeys()},
        {"exposureTime", Exiv2::exposureTime, ExifEasyAccess::exposureTimeKeys()},
        {"fNumber", Exiv2::fNumber, ExifEasyAccess::fNumberKeys()},
        {"serialNumber", Exiv2::serialNumber, ExifEasyAccess::serialNumberKeys()},
        {"make", Exiv2::make, ExifEasyAccess::makeKeys()},
        {"model", Exiv2::model, ExifEasyAccess::modelKeys()},
    };
    for (const auto& list : lists)
        EXPECT_EQ(list.ours.keys(), libraryOrder(list.library, keys)) << list.name;
}

TEST(ExifEasyAccess, FindsTheFirstKeyOfTheListAndItsFirstDatum)
{
    Exiv2::ExifData exif;
    add(exif, "Exif.Image.FocalLength", "50/1");
    add(exif, "Exif.Photo.FocalLength", "35/1");
    add(exif, "Exif.Photo.FocalLength", "85/1");
    const auto found = ExifEasyAccess::focalLength(exif);
    ASSERT_NE(found, exif.end());
    EXPECT_EQ(found->key(), "Exif.Photo.FocalLength");
    EXPECT_EQ(found->toString(), "35/1");
    EXPECT_EQ(found, Exiv2::focalLength(exif));

    Exiv2::ExifData none;
    add(none, "Exif.Image.Artist", "x");
    EXPECT_EQ(ExifEasyAccess::focalLength(none), none.end());
    const Exiv2::ExifData empty;
    EXPECT_EQ(ExifEasyAccess::focalLength(empty), empty.end());
}

TEST(ExifEasyAccess, IsoSpeedIsTheLibrarysChoice)
{
    const struct {
        std::vector<std::pair<const char*, const char*>> values;
        const char* chosen; // null: none
    } cases[] = {
        {{{"Exif.Photo.ISOSpeedRatings", "400"}}, "Exif.Photo.ISOSpeedRatings"},
        {{{"Exif.Image.ISOSpeedRatings", "200"}, {"Exif.Photo.ISOSpeedRatings", "400"}}, "Exif.Photo.ISOSpeedRatings"},
        // Zero: the next key of the list.
        {{{"Exif.Photo.ISOSpeedRatings", "0"}, {"Exif.Image.ISOSpeedRatings", "200"}}, "Exif.Image.ISOSpeedRatings"},
        // 65535: too high for the tag; the sensitivity type names the tag
        // that holds the value.
        {{{"Exif.Photo.ISOSpeedRatings", "65535"},
          {"Exif.Photo.SensitivityType", "2"},
          {"Exif.Photo.RecommendedExposureIndex", "102400"}},
         "Exif.Photo.RecommendedExposureIndex"},
        {{{"Exif.Photo.SensitivityType", "3"}, {"Exif.Photo.ISOSpeed", "800"}}, "Exif.Photo.ISOSpeed"},
        {{{"Exif.Image.Artist", "x"}}, nullptr},
        // Only a maker note's ISO, or only an exposure index.
        {{{"Exif.Image.Make", "NIKON"}, {"Exif.Nikon3.ISOSpeed", "0 400"}}, "Exif.Nikon3.ISOSpeed"},
        {{{"Exif.Image.Make", "Canon"}, {"Exif.CanonSi.ISOSpeed", "160"}}, "Exif.CanonSi.ISOSpeed"},
        {{{"Exif.Photo.ExposureIndex", "400/1"}}, nullptr},
        {{{"Exif.Photo.SensitivityType", "1"}, {"Exif.Photo.StandardOutputSensitivity", "640"}},
         "Exif.Photo.StandardOutputSensitivity"},
        // A picture without a camera: every standard group, no ISO.
        {{{"Exif.Image.Make", "Scanner"},
          {"Exif.Photo.DateTimeOriginal", "2026:01:01 10:00:00"},
          {"Exif.GPSInfo.GPSVersionID", "2 2 0 0"},
          {"Exif.Iop.InteroperabilityIndex", "R98"},
          {"Exif.Thumbnail.Compression", "6"}},
         nullptr},
    };
    for (const auto& c : cases) {
        Exiv2::ExifData exif;
        for (const auto& value : c.values)
            add(exif, value.first, value.second);
        const auto ours = ExifEasyAccess::isoSpeed(exif);
        EXPECT_EQ(ours, Exiv2::isoSpeed(exif)) << c.values.front().first << "=" << c.values.front().second;
        if (c.chosen)
            EXPECT_TRUE(ours != exif.end() && ours->key() == c.chosen) << c.chosen;
        else
            EXPECT_EQ(ours, exif.end());
    }
}

// The printed form handed out with the standard tag is the library's print
// of it, whatever the tag's type and count, and the choice stays the
// library's.
TEST(ExifEasyAccess, TheIsoPrintedFormIsTheLibrarysPrint)
{
    const struct {
        Exiv2::TypeId type;
        const char* value;
    } cases[] = {
        {Exiv2::unsignedShort, "400"},   {Exiv2::unsignedShort, "1"},     {Exiv2::unsignedShort, "100 200"},
        {Exiv2::unsignedShort, "65534"}, {Exiv2::unsignedShort, "65535"}, {Exiv2::unsignedShort, "0"},
        {Exiv2::unsignedLong, "70000"},  {Exiv2::asciiString, "800"},    {Exiv2::asciiString, "ISO 800"},
        {Exiv2::signedShort, "-5"},      {Exiv2::unsignedRational, "400/1"},
    };
    for (const auto& c : cases) {
        Exiv2::ExifData exif;
        Exiv2::Value::AutoPtr value = Exiv2::Value::create(c.type);
        ASSERT_EQ(value->read(c.value), 0) << c.value;
        exif.add(Exiv2::ExifKey("Exif.Photo.ISOSpeedRatings"), value.get());
        std::string printed;
        const auto ours = ExifEasyAccess::isoSpeed(exif, printed);
        EXPECT_EQ(ours, Exiv2::isoSpeed(exif)) << c.value;
        if (printed.empty())
            continue;
        ASSERT_TRUE(ours != exif.end()) << c.value;
        EXPECT_EQ(printed, ours->print(&exif)) << c.value;
    }
    // The common case hands its print out.
    Exiv2::ExifData exif;
    add(exif, "Exif.Photo.ISOSpeedRatings", "400");
    std::string printed;
    ExifEasyAccess::isoSpeed(exif, printed);
    EXPECT_EQ(printed, "400");
}

} // namespace
