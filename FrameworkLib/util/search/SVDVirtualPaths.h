#pragma once

#include "SearchValueData.h"
#include "VirtualPaths.h"

// Keyword and collection paths an item's paths are matched with: each
// criterion path is met by the path itself or by one below it, combined by
// `setMode`. Payload: the set-mode letter, "/", then the encoded paths in
// text order joined by TAB.
class SVDVirtualPaths : public SearchValueData
{
public:
    // An item path equal to the criterion path, or below it.
    static constexpr int kMatchFlags = VirtualPaths::ExactMatch | VirtualPaths::DescendantMatch;

    SVDVirtualPaths();
    SVDVirtualPaths(const VirtualPaths& pathSet, SetMatchMode setMode);
    SVDVirtualPaths(const VirtualPathSet& paths, SetMatchMode setMode);

    bool isEmpty() const override { return pathSet.isEmpty(); }
    bool matches(const QVariant& v) const override;
    bool equals(const SearchValueData& other) const override;
    void decode(const QStringRef& payload) override;
    QString encode() const override;

    VirtualPathList paths;
    VirtualPaths pathSet;
    SetMatchMode setMode = SetMatchMode::All;

protected:
    std::unique_ptr<SearchValueData> copy() const override { return std::make_unique<SVDVirtualPaths>(*this); }
};
