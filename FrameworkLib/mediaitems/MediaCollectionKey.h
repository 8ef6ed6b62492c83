#pragma once

#include "MediaCollectionParams.h"

#include <QVariant>

class LocalDates;

// The group an item of an ordered collection belongs to: the collection's
// sort property and the item's value of it, date-times cut to the day, month
// or year the parameters ask for.
struct MediaCollectionKey
{
    MediaCollectionKey() = default;
    MediaCollectionKey(const MediaCollectionParams& params, const QVariant& value);
    // The same, the local dates of times taken from dates: many keys made in
    // a row read the time zone once.
    MediaCollectionKey(const MediaCollectionParams& params, const QVariant& value, const LocalDates& dates);

    // The key order; keys are equal when neither comes first.
    bool operator<(const MediaCollectionKey& other) const;

    MediaItemPropertyID property = MPR_Path;
    QVariant value;
};

// Rank of a colour label: "Red" 1 … "Purple" 5, anything else 0.
int colorLabelRank(const QString& label);
