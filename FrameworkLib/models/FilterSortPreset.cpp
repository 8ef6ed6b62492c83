/*
 * Holds one set of sort and filter values and moves it to and from JSON. The setters pass through
 * assign, which signals real changes, while readData writes the fields directly and then repairs
 * them with validate. Validation asks the settings object when there is one and otherwise falls
 * back to fixed ranges.
 */
#include "FilterSortPreset.h"

#include "FilterSortSettings.h"
#include "PresetPathsJson.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace {
const int kPathRole = 260;

// A missing key leaves the field as it was; a value that is not a number becomes 0, which validate
// judges later.
void readInt(const QJsonObject &data, const char *key, int &field)
{
    if (data.contains(QLatin1String(key)))
        field = data.value(QLatin1String(key)).toInt();
}

void readInts(const QJsonObject &data, const char *key, QSet<int> &field)
{
    // A missing key or a value that is not an array gives an empty array here, so nothing is
    // inserted.
    for (const QJsonValue &element : data.value(QLatin1String(key)).toArray())
        field.insert(element.toInt());
}

QJsonArray intsJson(const QSet<int> &values)
{
    // QSet iterates in no fixed order. Sorting makes equal sets give equal JSON: 3, 1, 2 is
    // written as [1, 2, 3].
    QList<int> sorted = values.values();
    std::sort(sorted.begin(), sorted.end());
    QJsonArray array;
    for (int value : sorted)
        array.append(value);
    return array;
}

template <typename Accepts> void emptyUnlessAllAccepted(QSet<int> &values, Accepts accepts)
{
    if (!std::all_of(values.cbegin(), values.cend(), accepts))
        values.clear();
}
} // namespace

FilterSortPreset::FilterSortPreset(FilterSortSettings *settings, QObject *parent)
    : Preset(parent), m_settings(settings)
{
}

template <typename T> void FilterSortPreset::assign(T &field, const T &value)
{
    if (value == field)
        return;
    field = value;
    emit dataChanged();
}

void FilterSortPreset::setSortField(int role) { assign(m_sortField, role); }
void FilterSortPreset::setSortOrder(int order) { assign(m_sortOrder, order); }
void FilterSortPreset::setFlagFilter(const QSet<int> &states) { assign(m_flagFilter, states); }
void FilterSortPreset::setRatingComparison(int comparison) { assign(m_ratingComparison, comparison); }
void FilterSortPreset::setRating(int rating) { assign(m_rating, rating); }
void FilterSortPreset::setColorLabelFilter(const QSet<int> &labels) { assign(m_colorLabelFilter, labels); }
void FilterSortPreset::setKeywords(const VirtualPathSet &keywords) { assign(m_keywords, keywords); }
void FilterSortPreset::setSearchText(const QString &text) { assign(m_searchText, text); }

void FilterSortPreset::validate()
{
    // Without settings no sort field is known to be sortable; the other
    // ranges are fixed.
    if (!m_settings || !m_settings->isAllowedSortField(m_sortField))
        m_sortField = kPathRole;
    // The cast turns negative numbers into very large ones, so this one test refuses both -1 and 2
    // and lets 0 and 1 pass.
    if (unsigned(m_sortOrder) > 1u)
        m_sortOrder = 0;
    const bool comparisonAccepted = m_settings ? m_settings->isAllowedRatingComparison(m_ratingComparison)
                                               : unsigned(m_ratingComparison) <= 2u;
    // The two are repaired as a pair. A rating of 7 with "at most" becomes "at least 0", which the
    // settings treat as no rating filter; resetting the rating alone would leave "at most 0",
    // which does filter.
    if (!comparisonAccepted || unsigned(m_rating) > 5u) {
        m_ratingComparison = FilterSortSettings::ComparisonAtLeast;
        m_rating = 0;
    }
    emptyUnlessAllAccepted(m_flagFilter, [this](int state) {
        return m_settings ? m_settings->isAllowedFlagState(state) : unsigned(state) <= 2u;
    });
    emptyUnlessAllAccepted(m_colorLabelFilter, [this](int label) {
        return m_settings ? m_settings->isAllowedColorLabel(label) : unsigned(label) <= 5u;
    });
}

void FilterSortPreset::readData(const QJsonObject &data)
{
    readInt(data, "sortField", m_sortField);
    readInt(data, "sortOrder", m_sortOrder);
    readInts(data, "flagFilter", m_flagFilter);
    readInt(data, "ratingComparison", m_ratingComparison);
    readInt(data, "rating", m_rating);
    readInts(data, "colorLabelFilter", m_colorLabelFilter);
    readPresetPaths(data.value(QStringLiteral("keywords")), VirtualPath::KeywordScheme, m_keywords);
    if (data.contains(QStringLiteral("searchText")))
        m_searchText = data.value(QStringLiteral("searchText")).toString();
    // Comes last, because the fields above are taken from the JSON unchecked.
    validate();
}

void FilterSortPreset::writeData(QJsonObject &data) const
{
    data.insert(QStringLiteral("sortField"), m_sortField);
    data.insert(QStringLiteral("sortOrder"), m_sortOrder);
    // An empty set is left out, and readInts adds nothing for a missing key, so it is still empty
    // when read into a new preset.
    if (!m_flagFilter.isEmpty())
        data.insert(QStringLiteral("flagFilter"), intsJson(m_flagFilter));
    data.insert(QStringLiteral("ratingComparison"), m_ratingComparison);
    data.insert(QStringLiteral("rating"), m_rating);
    if (!m_colorLabelFilter.isEmpty())
        data.insert(QStringLiteral("colorLabelFilter"), intsJson(m_colorLabelFilter));
    data.insert(QStringLiteral("keywords"), presetPathsJson(m_keywords));
    data.insert(QStringLiteral("searchText"), m_searchText);
}
