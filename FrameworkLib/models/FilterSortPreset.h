#pragma once

#include "Preset.h"
#include "VirtualPath.h"

#include <QSet>
#include <QString>

class FilterSortSettings;

// How the library browser sorts and filters: sort field (an item role) and
// order, the flag states, rating (with its comparison) and colour labels to
// show, the keywords an item must carry and the search text. Reading repairs
// values the settings would not accept (validate); the settings are only
// consulted, never changed.
class FilterSortPreset : public Preset
{
    Q_OBJECT

public:
    explicit FilterSortPreset(FilterSortSettings *settings, QObject *parent = nullptr);

    int sortField() const { return m_sortField; }
    int sortOrder() const { return m_sortOrder; }
    const QSet<int> &flagFilter() const { return m_flagFilter; }
    int ratingComparison() const { return m_ratingComparison; }
    int rating() const { return m_rating; }
    const QSet<int> &colorLabelFilter() const { return m_colorLabelFilter; }
    const VirtualPathSet &keywords() const { return m_keywords; }
    const QString &searchText() const { return m_searchText; }

    // Each emits dataChanged only when the value differs (sets by content).
    void setSortField(int role);
    void setSortOrder(int order);
    void setFlagFilter(const QSet<int> &states);
    void setRatingComparison(int comparison);
    void setRating(int rating);
    void setColorLabelFilter(const QSet<int> &labels);
    void setKeywords(const VirtualPathSet &keywords);
    void setSearchText(const QString &text);

    // Puts back the defaults of what the settings do not accept: an unknown
    // sort field becomes the path, an unknown order ascending; a bad rating
    // or comparison resets both to "at least 0"; a flag or label set with any
    // unknown member is emptied. Emits nothing.
    void validate();

    void readData(const QJsonObject &data) override;
    void writeData(QJsonObject &data) const override;

private:
    template <typename T> void assign(T &field, const T &value);

    FilterSortSettings *m_settings;
    int m_sortField = 260;
    int m_sortOrder = 0;
    QSet<int> m_flagFilter;
    int m_ratingComparison = 1;
    int m_rating = 0;
    QSet<int> m_colorLabelFilter;
    VirtualPathSet m_keywords;
    QString m_searchText;
};
