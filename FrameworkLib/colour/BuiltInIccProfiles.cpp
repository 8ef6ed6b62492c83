/*
 * Builds complete ICC display profiles in memory as big-endian byte vectors. The public functions
 * pass constants to RgbProfile or GrayProfile, which feed tags to a fresh IccEncoder and end with
 * finish. The encoder keeps tag entries apart from their data blocks, so finish can lay out the
 * header, the tag table and the blocks once all sizes are known. Tags stand in the table in the
 * order of the add calls.
 */
#include "BuiltInIccProfiles.h"

#include <cmath>
#include <cstring>
#include <string>

namespace {

struct Xyz
{
    double X, Y, Z;
};

// Goes into the header as the illuminant; the media white point is a separate tag and may differ
// from it.
Xyz const kD50{0.9642, 1.0, 0.8249};

// What tells one profile from another in its header.
struct Header
{
    // Except for the two device fields when they are empty, each string must hold at least four
    // characters, because setTag copies exactly four bytes. Short signatures are padded with
    // spaces, as in "RGB ".
    char const* cmm;
    char const* space;
    char const* platform;
    char const* creator;
    char const* manufacturer;  // device manufacturer and model; empty: none
    char const* model;
};

// A version 2.1 display profile, assembled tag by tag. Tags whose data are
// equal (a curve shared by three channels) point at one copy.
class IccEncoder
{
public:
    void addText(char const* signature, std::string const& text)
    {
        std::vector<uint8_t> d;
        put(d, "text");
        putU32(d, 0);
        d.insert(d.end(), text.begin(), text.end());
        d.push_back(0);
        add(signature, d);
    }

    void addDescription(std::string const& text)
    {
        std::vector<uint8_t> d;
        put(d, "desc");
        putU32(d, 0);
        // The count includes the closing zero: "sRGB IEC61966-2.1" has 17 characters and is
        // written with 18.
        putU32(d, uint32_t(text.size() + 1));
        d.insert(d.end(), text.begin(), text.end());
        d.push_back(0);
        putU32(d, 0);  // Unicode language and count
        putU32(d, 0);
        d.push_back(0);  // ScriptCode code (two bytes) and count
        d.push_back(0);
        d.push_back(0);
        // The ScriptCode text has a fixed length of 67 bytes, so it is written in full although
        // its count is 0.
        d.insert(d.end(), 67, 0);
        add("desc", d);
    }

    void addXyz(char const* signature, Xyz const& v)
    {
        std::vector<uint8_t> d;
        put(d, "XYZ ");
        putU32(d, 0);
        putXyz(d, v);
        add(signature, d);
    }

    void addGamma(char const* signature, double gamma)
    {
        std::vector<uint8_t> d;
        put(d, "curv");
        putU32(d, 0);
        // A count of 1 makes the single entry a gamma value instead of a sampled curve.
        putU32(d, 1);
        // The gamma is stored in 1/256 steps: 1.8008 becomes 461 and 2.1992 becomes 563.
        putU16(d, uint16_t(std::lround(gamma * 256.0)));
        add(signature, d);
    }

    void addCurve(char const* signature, std::vector<uint16_t> const& entries)
    {
        std::vector<uint8_t> d;
        put(d, "curv");
        putU32(d, 0);
        putU32(d, uint32_t(entries.size()));
        for (uint16_t e : entries)
            putU16(d, e);
        add(signature, d);
    }

    std::vector<uint8_t> finish(Header const& h) const
    {
        // Header, tag count and 12 bytes per tag: the nine tags of an RGB profile give 128 + 4 +
        // 108 = 240, where the first block starts. The sum is a multiple of 4, so that block is
        // aligned.
        size_t const tableEnd = 128 + 4 + 12 * tags_.size();
        std::vector<uint8_t> out(tableEnd, 0);
        std::vector<size_t> offsets;
        for (auto const& data : blobs_)
        {
            offsets.push_back(out.size());
            out.insert(out.end(), data.begin(), data.end());
            // Padding keeps the next block on a 4-byte boundary. It counts in the file size, but
            // not in the block size written to the tag table.
            while (out.size() % 4 != 0)
                out.push_back(0);
        }
        // Header.
        setU32(out, 0, uint32_t(out.size()));
        setTag(out, 4, h.cmm);
        setU32(out, 8, 0x02100000u);
        setTag(out, 12, "mntr");
        setTag(out, 16, h.space);
        setTag(out, 20, "XYZ ");
        // A constant date keeps the bytes equal from one call to the next.
        uint16_t const date[6] = {1999, 1, 1, 0, 0, 0};
        for (int i = 0; i < 6; ++i)
            setU16(out, size_t(24 + 2 * i), date[i]);
        setTag(out, 36, "acsp");
        setTag(out, 40, h.platform);
        // Without a manufacturer both device fields keep the zeros of the initial fill; copying
        // four bytes from an empty string would read past its end.
        if (h.manufacturer[0] != '\0')
        {
            setTag(out, 48, h.manufacturer);
            setTag(out, 52, h.model);
        }
        std::vector<uint8_t> illuminant;
        putXyz(illuminant, kD50);
        std::memcpy(out.data() + 68, illuminant.data(), 12);
        setTag(out, 80, h.creator);
        // Tag table.
        setU32(out, 128, uint32_t(tags_.size()));
        for (size_t i = 0; i < tags_.size(); ++i)
        {
            // Entries follow the count at 128 and hold signature, offset and size, four bytes
            // each. Tags that share a block repeat its offset and size.
            size_t const at = 132 + 12 * i;
            setTag(out, at, tags_[i].signature.c_str());
            setU32(out, at + 4, uint32_t(offsets[tags_[i].blob]));
            setU32(out, at + 8, uint32_t(blobs_[tags_[i].blob].size()));
        }
        return out;
    }

private:
    struct Tag
    {
        std::string signature;
        // Index into blobs_, and after finish has recorded the offsets, into those as well.
        size_t blob;
    };

    // Stores the data only if no equal block exists. The type signature is part of the compared
    // bytes, so a match has the same type as well as the same content.
    void add(char const* signature, std::vector<uint8_t> const& data)
    {
        for (size_t i = 0; i < blobs_.size(); ++i)
            if (blobs_[i] == data)
            {
                tags_.push_back({signature, i});
                return;
            }
        blobs_.push_back(data);
        tags_.push_back({signature, blobs_.size() - 1});
    }

    static void put(std::vector<uint8_t>& d, char const* four) { d.insert(d.end(), four, four + 4); }
    static void putU16(std::vector<uint8_t>& d, uint16_t v)
    {
        d.push_back(uint8_t(v >> 8));
        d.push_back(uint8_t(v));
    }
    static void putU32(std::vector<uint8_t>& d, uint32_t v)
    {
        putU16(d, uint16_t(v >> 16));
        putU16(d, uint16_t(v));
    }
    // s15Fixed16Number: value times 65536, rounded.
    static void putXyz(std::vector<uint8_t>& d, Xyz const& v)
    {
        // 0.9642 × 65536 = 63189.8 is written as 63190. Going through int32_t gives a negative
        // component its two's complement form.
        for (double c : {v.X, v.Y, v.Z})
            putU32(d, uint32_t(int32_t(std::lround(c * 65536.0))));
    }
    // The set functions overwrite bytes in place, so the vector must already reach past the
    // written range; the put functions append.
    static void setU16(std::vector<uint8_t>& d, size_t at, uint16_t v)
    {
        d[at] = uint8_t(v >> 8);
        d[at + 1] = uint8_t(v);
    }
    static void setU32(std::vector<uint8_t>& d, size_t at, uint32_t v)
    {
        setU16(d, at, uint16_t(v >> 16));
        setU16(d, at + 2, uint16_t(v));
    }
    static void setTag(std::vector<uint8_t>& d, size_t at, char const* four) { std::memcpy(d.data() + at, four, 4); }

    std::vector<Tag> tags_;
    std::vector<std::vector<uint8_t>> blobs_;
};

char const* const kCopyright = "No copyright, use freely";

// An empty curve selects the gamma value; otherwise gamma is ignored.
std::vector<uint8_t> RgbProfile(Header const& h, std::string const& name, Xyz const& white, Xyz const& r,
                                Xyz const& g, Xyz const& b, std::vector<uint16_t> const& curve, double gamma)
{
    IccEncoder e;
    e.addDescription(name);
    e.addText("cprt", kCopyright);
    e.addXyz("wtpt", white);
    e.addXyz("rXYZ", r);
    e.addXyz("gXYZ", g);
    e.addXyz("bXYZ", b);
    for (char const* t : {"rTRC", "gTRC", "bTRC"})
    {
        if (curve.empty())
            e.addGamma(t, gamma);
        else
            e.addCurve(t, curve);
    }
    return e.finish(h);
}

std::vector<uint8_t> GrayProfile(std::string const& name, double gamma)
{
    IccEncoder e;
    e.addDescription(name);
    e.addText("cprt", kCopyright);
    e.addXyz("wtpt", {0.9505, 1.0, 1.0891});
    e.addGamma("kTRC", gamma);
    return e.finish({"ADBE", "GRAY", "APPL", "ADBE", "", ""});
}

}  // namespace

std::vector<uint8_t> BuiltInIccProfiles::proPhoto()
{
    return RgbProfile({"KCMS", "RGB ", "MSFT", "KODA", "KODA", "ROMM"}, "ProPhoto RGB", {0.9642, 1.0, 0.8249},
                      {0.79767, 0.28804, 0.0}, {0.13519, 0.71188, 0.0}, {0.03134, 0.00009, 0.82491}, {}, 1.8008);
}

std::vector<uint8_t> BuiltInIccProfiles::srgb()
{
    // Sampled at i / 1023 so that the last entry is exactly input 1 and stores 65535. Entries 0 to
    // 41 fall on the linear part (41 / 1023 = 0.0401), and from 42 on the power part applies.
    std::vector<uint16_t> curve(1024);
    for (size_t i = 0; i < curve.size(); ++i)
    {
        double const x = double(i) / 1023.0;
        double const y = x <= 0.04045 ? x / 12.92 : std::pow((x + 0.055) / 1.055, 2.4);
        curve[i] = uint16_t(std::lround(y * 65535.0));
    }
    return RgbProfile({"Lino", "RGB ", "MSFT", "HP  ", "IEC ", "sRGB"}, "sRGB IEC61966-2.1",
                      {0.95045, 1.0, 1.08905}, {0.43607, 0.22249, 0.01392}, {0.38515, 0.71687, 0.09708},
                      {0.14307, 0.06061, 0.71410}, curve, 0.0);
}

std::vector<uint8_t> BuiltInIccProfiles::adobeRgb()
{
    return RgbProfile({"ADBE", "RGB ", "APPL", "ADBE", "", ""}, "Adobe RGB (1998)", {0.95045, 1.0, 1.08905},
                      {0.60974, 0.31111, 0.01947}, {0.20528, 0.62567, 0.06087}, {0.14919, 0.06322, 0.74457}, {},
                      2.1992);
}

std::vector<uint8_t> BuiltInIccProfiles::grayGamma18()
{
    return GrayProfile("Gray Gamma 1.8", 1.8008);
}

std::vector<uint8_t> BuiltInIccProfiles::grayGamma22()
{
    return GrayProfile("Gray Gamma 2.2", 2.1992);
}
