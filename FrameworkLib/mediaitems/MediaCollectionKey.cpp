#include "MediaCollectionKey.h"

#include "FolderKeyOrderedPool.h"
#include "LocalDates.h"
#include "VariantComparison.h"

#include <QDateTime>
#include <QSize>

#include <algorithm>

int colorLabelRank(const QString& label)
{
    static const char* const names[] = { "Red", "Yellow", "Green", "Blue", "Purple" };
    for (int i = 0; i < 5; ++i)
        if (label == QLatin1String(names[i]))
            return i + 1;
    return 0;
}

namespace {

// The key value of an item's value: the fixed value of a virtual path or
// query, date-times cut to the grouping's day, month or year (local dates
// from dates, else read for this one), other values as they are.
QVariant keyValueOf(const MediaCollectionParams& params, const QVariant& value, const LocalDates* dates)
{
    if (params.sortProperty == MPR_VirtualPaths || params.sortProperty == MPR_Query)
        return params.fixedKeyValue;
    if (value.userType() != QMetaType::QDateTime)
        return value;
    const QDateTime time = value.toDateTime();
    if (!time.isValid())
        return QDate();
    const QDate date = dates ? dates->dateOf(time) : LocalDates().dateOf(time);
    switch (params.groupBy) {
    case MediaCollectionParams::ByDay: return date;
    case MediaCollectionParams::ByMonth: return QDate(date.year(), date.month(), 1);
    case MediaCollectionParams::ByYear: return QDate(date.year(), 1, 1);
    default: return value;
    }
}

} // namespace

MediaCollectionKey::MediaCollectionKey(const MediaCollectionParams& params, const QVariant& value)
    : property(params.sortProperty), value(keyValueOf(params, value, nullptr))
{
}

MediaCollectionKey::MediaCollectionKey(const MediaCollectionParams& params, const QVariant& value,
                                       const LocalDates& dates)
    : property(params.sortProperty), value(keyValueOf(params, value, &dates))
{
}

namespace {

int starsOf(const QVariant& value)
{
    bool ok = false;
    const int stars = value.toInt(&ok);
    return ok ? stars : 0;
}

bool sizeBefore(const QSize& a, const QSize& b)
{
    const qint64 areaA = qint64(a.width()) * a.height();
    const qint64 areaB = qint64(b.width()) * b.height();
    if (areaA != areaB)
        return areaA < areaB;
    const int longA = std::max(a.width(), a.height());
    const int longB = std::max(b.width(), b.height());
    if (longA != longB)
        return longA < longB;
    return a.width() < b.width();
}

} // namespace

bool MediaCollectionKey::operator<(const MediaCollectionKey& other) const
{
    switch (property) {
    case MPR_Path:
        // Natural order; folders that differ by case only are two keys.
        return FolderKeyOrderedPool::compareNames(value.toString(), other.value.toString()) < 0;
    case MPR_Dimensions:
        return sizeBefore(value.toSize(), other.value.toSize());
    case MPR_StarRating:
        return starsOf(value) > starsOf(other.value);
    case MPR_ColorLabel:
        return colorLabelRank(value.toString()) < colorLabelRank(other.value.toString());
    default:
        break;
    }
    if (value.userType() == QMetaType::QString)
        return QString::compare(value.toString(), other.value.toString(), Qt::CaseInsensitive) < 0;
    // A null date (a key of items without a time) comes before every date.
    if (value.userType() == QMetaType::QDate && other.value.userType() == QMetaType::QDate) {
        const QDate a = value.toDate(), b = other.value.toDate();
        if (a.isNull() || b.isNull())
            return a.isNull() && !b.isNull();
        return a < b;
    }
    bool comparable = false;
    const int order = VariantComparison::compare(value, other.value, &comparable);
    if (comparable)
        return order < 0;
    // Pairs without an order: an invalid value first, the rest alike.
    return !value.isValid() && other.value.isValid();
}
