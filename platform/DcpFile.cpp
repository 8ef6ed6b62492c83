#include "DcpFile.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>

#include "DngCameraProfile.h"
#include "DngTiffDirectory.h"

namespace {

enum Tag : uint16_t {
    UniqueCameraModel = 50708,
    ColorMatrix1 = 50721,
    ColorMatrix2 = 50722,
    ReductionMatrix1 = 50725,
    ReductionMatrix2 = 50726,
    CalibrationIlluminant1 = 50778,
    CalibrationIlluminant2 = 50779,
    ProfileCalibrationSignature = 50932,
    ProfileName = 50936,
    ProfileHueSatMapDims = 50937,
    ProfileHueSatMapData1 = 50938,
    ProfileHueSatMapData2 = 50939,
    ProfileToneCurve = 50940,
    ProfileEmbedPolicy = 50941,
    ProfileCopyright = 50942,
    ForwardMatrix1 = 50964,
    ForwardMatrix2 = 50965,
    ProfileLookTableDims = 50981,
    ProfileLookTableData = 50982,
    ProfileHueSatMapEncoding = 51107,
    ProfileLookTableEncoding = 51108,
    BaselineExposureOffset = 51109,
    DefaultBlackRender = 51110
};

constexpr uint16_t kProfileMagic = 0x4352;  // "RC" after "II"
constexpr int kRationalDenominator = 10000;
// Map divisions beyond these are damaged data.
constexpr int kMaxDivisions = 360;
constexpr uint64_t kMaxMapEntries = 1u << 20;

// The entries of the directory being written, by tag: type, count and the
// little-endian value bytes.
struct Value
{
    uint16_t type;
    uint32_t count;
    std::vector<uint8_t> bytes;
};

void put16(std::vector<uint8_t>& out, uint16_t v)
{
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}

void put32(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

Value text(const std::string& s)
{
    Value v{DngTiffDirectory::Ascii, uint32_t(s.size() + 1), std::vector<uint8_t>(s.begin(), s.end())};
    v.bytes.push_back(0);
    return v;
}

Value longs(std::initializer_list<uint32_t> values)
{
    Value v{DngTiffDirectory::Long, uint32_t(values.size()), {}};
    for (uint32_t x : values)
        put32(v.bytes, x);
    return v;
}

Value shortValue(uint16_t x)
{
    Value v{DngTiffDirectory::Short, 1, {}};
    put16(v.bytes, x);
    return v;
}

Value rationals(const std::vector<double>& values)
{
    Value v{DngTiffDirectory::SRational, uint32_t(values.size()), {}};
    for (double x : values)
    {
        double const scaled = std::round(x * kRationalDenominator);
        int32_t const n = std::isfinite(scaled) ? int32_t(std::max(-2147483647.0, std::min(2147483647.0, scaled))) : 0;
        put32(v.bytes, uint32_t(n));
        put32(v.bytes, uint32_t(kRationalDenominator));
    }
    return v;
}

Value floats(const std::vector<float>& values)
{
    Value v{DngTiffDirectory::Float, uint32_t(values.size()), {}};
    for (float x : values)
    {
        uint32_t bits = 0;
        std::memcpy(&bits, &x, 4);
        put32(v.bytes, bits);
    }
    return v;
}

std::vector<float> mapData(const DngHueSatMap& map)
{
    std::vector<float> data;
    for (int v = 0; v < map.valDivisions(); ++v)
        for (int h = 0; h < map.hueDivisions(); ++h)
            for (int s = 0; s < map.satDivisions(); ++s)
            {
                DngHueSatMap::Delta const d = map.delta(h, s, v);
                data.insert(data.end(), {d.hueShift, d.satScale, d.valScale});
            }
    return data;
}

// Rows x columns values of a matrix tag; an empty matrix when the tag is
// missing or holds another count.
DngMatrix readMatrix(const DngTiffDirectory& d, uint16_t tag, int rows, int columns)
{
    std::vector<double> values;
    if (!d.numbers(tag, values) || values.size() != size_t(rows) * size_t(columns))
        return DngMatrix();
    for (double x : values)
        if (!std::isfinite(x))
            return DngMatrix();
    return DngMatrix(rows, columns, values);
}

// A map of the given dimensions tag and data tag; empty when either is
// missing, out of bounds or holds the wrong count. Divisions that make no
// grid give an invalid map that keeps them, so that its user can tell that
// the file's map is skipped.
DngHueSatMap readMap(const DngTiffDirectory& d, uint16_t dimsTag, uint16_t dataTag)
{
    DngHueSatMap map;
    std::vector<double> dims;
    std::vector<double> data;
    const DngTiffDirectory::Entry* entry = d.find(dataTag);
    if (!entry || !d.numbers(dimsTag, dims) || dims.size() != 3)
        return map;
    for (double x : dims)
        if (!(x >= 0.0 && x <= kMaxDivisions))
            return map;
    int const hues = int(dims[0]);
    int const sats = int(dims[1]);
    int const vals = int(dims[2]);
    if (hues < 1 || sats < 2 || vals < 1)
    {
        map.setDivisions(hues, sats, vals);
        return map;
    }
    uint64_t const entries = uint64_t(hues) * uint64_t(sats) * uint64_t(vals);
    if (entries > kMaxMapEntries || entry->count != entries * 3 || !d.numbers(dataTag, data))
        return map;
    map.setDivisions(hues, sats, vals);
    size_t i = 0;
    for (int v = 0; v < vals; ++v)
        for (int h = 0; h < hues; ++h)
            for (int s = 0; s < sats; ++s, i += 3)
                map.setDelta(h, s, v, {float(data[i]), float(data[i + 1]), float(data[i + 2])});
    return map;
}

}  // namespace

namespace DcpFile {

bool parse(const std::vector<uint8_t>& bytes, DngCameraProfile& profile)
{
    profile = DngCameraProfile();
    bool bigEndian = false;
    uint16_t magic = 0;
    uint32_t first = 0;
    if (!DngTiffDirectory::readHeader(bytes.data(), bytes.size(), bigEndian, magic, first) || magic != kProfileMagic)
        return false;
    DngTiffDirectory d;
    if (DngTiffDirectory::readAt(bytes.data(), bytes.size(), bigEndian, first, d) != DngTiffDirectory::NoError)
        return false;

    std::vector<double> colour;
    if (!d.numbers(ColorMatrix1, colour) || (colour.size() != 9 && colour.size() != 12))
        return false;
    int const channels = int(colour.size() / 3);
    profile.colorMatrix1 = readMatrix(d, ColorMatrix1, channels, 3);
    if (profile.colorMatrix1.isEmpty())
        return false;
    profile.colorMatrix2 = readMatrix(d, ColorMatrix2, channels, 3);
    profile.forwardMatrix1 = readMatrix(d, ForwardMatrix1, 3, channels);
    profile.forwardMatrix2 = readMatrix(d, ForwardMatrix2, 3, channels);
    profile.reductionMatrix1 = readMatrix(d, ReductionMatrix1, 3, channels);
    profile.reductionMatrix2 = readMatrix(d, ReductionMatrix2, 3, channels);

    d.text(ProfileName, profile.name);
    d.text(ProfileCopyright, profile.copyright);
    d.text(UniqueCameraModel, profile.uniqueCameraModel);
    d.text(ProfileCalibrationSignature, profile.calibrationSignature);
    profile.embedPolicy = d.wholeNumber(ProfileEmbedPolicy, 0, 65535, 0);
    profile.calibrationIlluminant1 = d.wholeNumber(CalibrationIlluminant1, 0, 65535, 0);
    profile.calibrationIlluminant2 = d.wholeNumber(CalibrationIlluminant2, 0, 65535, 0);
    profile.defaultBlackRender = d.wholeNumber(DefaultBlackRender, 0, 65535, 0);
    double const offset = d.number(BaselineExposureOffset, 0.0);
    profile.baselineExposureOffset = std::isfinite(offset) ? offset : 0.0;

    profile.hueSatMap1 = readMap(d, ProfileHueSatMapDims, ProfileHueSatMapData1);
    profile.hueSatMap2 = readMap(d, ProfileHueSatMapDims, ProfileHueSatMapData2);
    profile.lookTable = readMap(d, ProfileLookTableDims, ProfileLookTableData);
    profile.hueSatMapEncoding = d.number(ProfileHueSatMapEncoding, 0.0) == 1.0 ? DngHueSatMap::Srgb : DngHueSatMap::Linear;
    profile.lookTableEncoding = d.number(ProfileLookTableEncoding, 0.0) == 1.0 ? DngHueSatMap::Srgb : DngHueSatMap::Linear;

    std::vector<double> curve;
    if (d.numbers(ProfileToneCurve, curve) && curve.size() % 2 == 0 && curve.size() <= 2 * 8192)
        for (size_t i = 0; i < curve.size(); i += 2)
            profile.toneCurve.emplace_back(curve[i], curve[i + 1]);
    if (!profile.hasValidToneCurve())
        profile.toneCurve.clear();
    return true;
}

std::vector<uint8_t> encode(const DngCameraProfile& profile)
{
    std::map<uint16_t, Value> tags;
    if (!profile.uniqueCameraModel.empty())
        tags.emplace(UniqueCameraModel, text(profile.uniqueCameraModel));
    if (!profile.name.empty())
        tags.emplace(ProfileName, text(profile.name));
    if (!profile.copyright.empty())
        tags.emplace(ProfileCopyright, text(profile.copyright));
    if (!profile.calibrationSignature.empty())
        tags.emplace(ProfileCalibrationSignature, text(profile.calibrationSignature));
    tags.emplace(ProfileEmbedPolicy, longs({uint32_t(profile.embedPolicy)}));
    tags.emplace(CalibrationIlluminant1, shortValue(uint16_t(profile.calibrationIlluminant1)));
    if (profile.calibrationIlluminant2 != 0)
        tags.emplace(CalibrationIlluminant2, shortValue(uint16_t(profile.calibrationIlluminant2)));
    const std::pair<uint16_t, const DngMatrix*> matrices[] = {
        {ColorMatrix1, &profile.colorMatrix1},         {ColorMatrix2, &profile.colorMatrix2},
        {ForwardMatrix1, &profile.forwardMatrix1},     {ForwardMatrix2, &profile.forwardMatrix2},
        {ReductionMatrix1, &profile.reductionMatrix1}, {ReductionMatrix2, &profile.reductionMatrix2}};
    for (const auto& m : matrices)
        if (!m.second->isEmpty())
            tags.emplace(m.first, rationals(m.second->values()));
    tags.emplace(DefaultBlackRender, longs({uint32_t(profile.defaultBlackRender)}));
    tags.emplace(BaselineExposureOffset, rationals({profile.baselineExposureOffset}));

    const DngHueSatMap& dimsOf = profile.hueSatMap1.isValid() ? profile.hueSatMap1 : profile.hueSatMap2;
    if (dimsOf.isValid())
    {
        tags.emplace(ProfileHueSatMapDims, longs({uint32_t(dimsOf.hueDivisions()), uint32_t(dimsOf.satDivisions()),
                                                  uint32_t(dimsOf.valDivisions())}));
        if (profile.hueSatMap1.isValid())
            tags.emplace(ProfileHueSatMapData1, floats(mapData(profile.hueSatMap1)));
        const DngHueSatMap& second = profile.hueSatMap2;
        if (second.isValid() && second.hueDivisions() == dimsOf.hueDivisions() &&
            second.satDivisions() == dimsOf.satDivisions() && second.valDivisions() == dimsOf.valDivisions())
            tags.emplace(ProfileHueSatMapData2, floats(mapData(profile.hueSatMap2)));
        tags.emplace(ProfileHueSatMapEncoding, longs({uint32_t(profile.hueSatMapEncoding)}));
    }
    if (profile.lookTable.isValid())
    {
        const DngHueSatMap& t = profile.lookTable;
        tags.emplace(ProfileLookTableDims,
                     longs({uint32_t(t.hueDivisions()), uint32_t(t.satDivisions()), uint32_t(t.valDivisions())}));
        tags.emplace(ProfileLookTableData, floats(mapData(t)));
        tags.emplace(ProfileLookTableEncoding, longs({uint32_t(profile.lookTableEncoding)}));
    }
    if (profile.hasValidToneCurve())
    {
        std::vector<float> points;
        for (const auto& p : profile.toneCurve)
            points.insert(points.end(), {float(p.first), float(p.second)});
        tags.emplace(ProfileToneCurve, floats(points));
    }

    std::vector<uint8_t> out = {'I', 'I', 'R', 'C'};
    put32(out, 8);
    put16(out, uint16_t(tags.size()));
    uint32_t data = uint32_t(8 + 2 + 12 * tags.size() + 4);
    std::vector<uint8_t> tail;
    for (const auto& t : tags)
    {
        put16(out, t.first);
        put16(out, t.second.type);
        put32(out, t.second.count);
        std::vector<uint8_t> bytes = t.second.bytes;
        if (bytes.size() <= 4)
        {
            bytes.resize(4, 0);
            out.insert(out.end(), bytes.begin(), bytes.end());
            continue;
        }
        put32(out, data + uint32_t(tail.size()));
        tail.insert(tail.end(), bytes.begin(), bytes.end());
        if (tail.size() % 2)
            tail.push_back(0);
    }
    put32(out, 0);
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

}  // namespace DcpFile
