#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace Exiv2 {
class XmpData;
class Xmpdatum;
}

// The keys of one XMP packet, spelt out once: while an index stands on a
// thread, presentXmp over that packet is one hash look-up instead of a walk
// that spells out every datum's key. A read builds one once its XMP is final
// and leaves the packet as it is while the index stands; a packet grown,
// shrunk or moved meanwhile is walked again, as without an index.
class XmpKeyIndex
{
public:
    explicit XmpKeyIndex(const Exiv2::XmpData& xmp);
    ~XmpKeyIndex();
    XmpKeyIndex(const XmpKeyIndex&) = delete;
    XmpKeyIndex& operator=(const XmpKeyIndex&) = delete;

    // The index standing on this thread for this very packet, or null.
    static const XmpKeyIndex* standingFor(const Exiv2::XmpData& xmp);

    // The first datum with the key as Exiv2 spells it, empty or not; null
    // when there is none. A key text parses to itself or not at all, so the
    // text is looked up as it stands.
    const Exiv2::Xmpdatum* first(std::string_view key) const;

private:
    bool stillMatches() const;

    const Exiv2::XmpData& xmp_;
    long count_ = 0;
    const Exiv2::Xmpdatum* front_ = nullptr;
    bool complete_ = true;
    std::vector<std::string> keys_;
    std::unordered_map<std::string_view, const Exiv2::Xmpdatum*> first_;
    const XmpKeyIndex* outer_ = nullptr;
};
