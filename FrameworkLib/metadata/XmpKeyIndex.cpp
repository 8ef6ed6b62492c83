#include "XmpKeyIndex.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

namespace {

thread_local const XmpKeyIndex* standing = nullptr;

} // namespace

XmpKeyIndex::XmpKeyIndex(const Exiv2::XmpData& xmp)
    : xmp_(xmp)
    , count_(xmp.count())
    , front_(xmp.empty() ? nullptr : &*xmp.begin())
    , outer_(standing)
{
    // Reserved whole, so that the views into the keys stay where they are.
    keys_.reserve(size_t(count_));
    first_.reserve(size_t(count_));
    try {
        for (const Exiv2::Xmpdatum& datum : xmp) {
            keys_.push_back(datum.key());
            first_.emplace(keys_.back(), &datum);
        }
    } catch (...) {
        // A key that does not spell out: look-ups walk the packet instead.
        complete_ = false;
    }
    standing = this;
}

XmpKeyIndex::~XmpKeyIndex()
{
    // Indexes stand nested, the innermost last built.
    standing = outer_;
}

const XmpKeyIndex* XmpKeyIndex::standingFor(const Exiv2::XmpData& xmp)
{
    for (const XmpKeyIndex* index = standing; index; index = index->outer_) {
        if (&index->xmp_ == &xmp)
            return index->stillMatches() ? index : nullptr;
    }
    return nullptr;
}

bool XmpKeyIndex::stillMatches() const
{
    return complete_ && xmp_.count() == count_ && (xmp_.empty() ? nullptr : &*xmp_.begin()) == front_;
}

const Exiv2::Xmpdatum* XmpKeyIndex::first(std::string_view key) const
{
    const auto found = first_.find(key);
    return found == first_.end() ? nullptr : found->second;
}
