#pragma once

#include "VirtualPath.h"

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

class FilterSortPresetManager;
class QAction;
class ThumbnailControlState;

// What the library browser shows and in which order: sort field, order and
// grouping; the tag filters (flag states, a rating with its comparison,
// colour labels, keywords and search text); the folder, collection or
// keyword paths whose items are shown, with or without their subfolders;
// and which filter widgets the filter bar shows. Read from the shared
// settings group "FilterSortSettings" when made, written back when
// destroyed. Setters compare first: an equal value changes nothing, sends
// no usage event and emits nothing.
//
// GUI thread only. Values: flag states 0 unset, 1 pick, 2 reject; colour
// labels 0 unset, 1 red … 5 purple; rating comparisons 0 equal, 1 at least,
// 2 at most; grouping 0 day, 1 month, 2 year; sort fields are item roles.
class FilterSortSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool showFlag READ showFlag WRITE setShowFlag NOTIFY showFlagChanged)
    Q_PROPERTY(bool showRating READ showRating WRITE setShowRating NOTIFY showRatingChanged)
    Q_PROPERTY(bool showColorLabel READ showColorLabel WRITE setShowColorLabel NOTIFY showColorLabelChanged)
    Q_PROPERTY(bool showKeywords READ showKeywords WRITE setShowKeywords NOTIFY showKeywordsChanged)
    Q_PROPERTY(bool showSearchText READ showSearchText WRITE setShowSearchText NOTIFY showSearchTextChanged)
    Q_PROPERTY(bool showCounter READ showCounter WRITE setShowCounter NOTIFY showCounterChanged)
    Q_PROPERTY(int sortField READ sortField WRITE setSortField NOTIFY sortFieldChanged)
    Q_PROPERTY(int groupBy READ groupBy WRITE setGroupBy NOTIFY groupByChanged)
    Q_PROPERTY(Qt::SortOrder sortOrder READ sortOrder WRITE setSortOrder NOTIFY sortOrderChanged)
    Q_PROPERTY(QSet<int> flagFilter READ flagFilter WRITE setFlagFilter NOTIFY flagFilterChanged)
    Q_PROPERTY(int ratingComparison READ ratingComparison WRITE setRatingComparison NOTIFY ratingComparisonChanged)
    Q_PROPERTY(int rating READ rating WRITE setRating NOTIFY ratingChanged)
    Q_PROPERTY(QSet<int> colorLabelFilter READ colorLabelFilter WRITE setColorLabelFilter NOTIFY
                   colorLabelFilterChanged)
    Q_PROPERTY(VirtualPathSet pathsFilter READ pathsFilter WRITE setPathsFilter NOTIFY pathsFilterChanged)
    Q_PROPERTY(bool recursive READ recursive WRITE setRecursive NOTIFY recursiveChanged)
    Q_PROPERTY(VirtualPathSet keywords READ keywords WRITE setKeywords NOTIFY keywordsChanged)
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)

public:
    enum RatingComparison { ComparisonEqual = 0, ComparisonAtLeast = 1, ComparisonAtMost = 2 };

    explicit FilterSortSettings(QObject* parent = nullptr);
    ~FilterSortSettings() override;

    bool showFlag() const;
    bool showRating() const;
    bool showColorLabel() const;
    bool showKeywords() const;
    bool showSearchText() const;
    bool showCounter() const;
    int sortField() const { return m_sortField; }
    int groupBy() const { return m_groupBy; }
    Qt::SortOrder sortOrder() const { return m_sortOrder; }
    const QSet<int>& flagFilter() const { return m_flagFilter; }
    int ratingComparison() const { return m_ratingComparison; }
    int rating() const { return m_rating; }
    const QSet<int>& colorLabelFilter() const { return m_colorLabelFilter; }
    VirtualPathSet pathsFilter() const { return m_pathsFilter; }
    bool recursive() const { return m_recursive; }
    VirtualPathSet keywords() const { return m_keywords; }
    QString searchText() const { return m_searchText; }

    bool thumbnailMetadataAllowed() const { return m_thumbnailMetadataAllowed; }
    void setThumbnailMetadataAllowed(bool allowed);
    bool thumbnailTaggingAllowed() const { return m_thumbnailTaggingAllowed; }
    void setThumbnailTaggingAllowed(bool allowed);
    // Off where the host owns the images (a plug-in launch): the first
    // control of each of the three thumbnail surfaces is unavailable.
    bool controlsEnabled() const { return m_controlsEnabled; }
    void setControlsEnabled(bool enabled);

    QAction* flagAction() const { return m_flagAction; }
    QAction* ratingAction() const { return m_ratingAction; }
    QAction* colorLabelAction() const { return m_colorLabelAction; }
    QAction* keywordsAction() const { return m_keywordsAction; }
    QAction* searchTextAction() const { return m_searchTextAction; }
    QAction* counterAction() const { return m_counterAction; }

    const QList<int>& sortFields() const { return m_sortFields; }
    const QList<int>& groupBys() const { return m_groupBys; }
    bool isAllowedSortField(int value) const { return m_sortFields.contains(value); }
    bool isAllowedGroupBy(int value) const { return m_groupBys.contains(value); }
    bool isAllowedFlagState(int value) const { return value >= 0 && value <= 2; }
    bool isAllowedColorLabel(int value) const { return value >= 0 && value <= 5; }
    bool isAllowedRatingComparison(int value) const { return value >= 0 && value <= 2; }

    // The first path of the paths filter (the set's iteration order), or an
    // empty path.
    VirtualPath selectedPath() const;
    bool isCollectionFilter() const;
    bool isKeywordFilter() const;
    bool isSmartCollectionFilter() const;
    VirtualPath selectedCollectionOrKeyword() const;
    // Whether the tag filters narrow the shown items.
    bool isFilterActive() const;

    // The filter/sort presets of this browser, loaded from the product
    // folders at construction; its default preset is what "Reset Filter/Sort"
    // (Ctrl+O) applies.
    FilterSortPresetManager* presetManager() const;
    // The overlay controls of the edit bar (none shown by default), the
    // centre grid and the filmstrip (all shown); the settings forward their
    // metadata and tagging permissions to the three.
    ThumbnailControlState* editBarState() const { return m_editBarState; }
    ThumbnailControlState* centerGridState() const { return m_centerGridState; }
    ThumbnailControlState* filmstripState() const { return m_filmstripState; }
    // The state of that name ("EditBar", "CenterGrid", "Filmstrip"); null
    // for any other.
    ThumbnailControlState* thumbnailControlState(const QString& name) const;
    // The centre grid's and the filmstrip's controls back to their default
    // choice; the edit bar keeps its own.
    void resetThumbnailControls();
    // Applies the default filter/sort preset.
    void resetToDefaults();

    // Keyword paths in their stored text form: fragments joined by " > ",
    // a ">" inside a fragment written as "&#x3e".
    static QString keywordText(const VirtualPath& keyword);
    static VirtualPath keywordFromText(const QString& text);

public slots:
    void setShowFlag(bool show);
    void setShowRating(bool show);
    void setShowColorLabel(bool show);
    void setShowKeywords(bool show);
    void setShowSearchText(bool show);
    void setShowCounter(bool show);
    void setSortField(int role);
    void setGroupBy(int groupBy);
    void setSortOrder(Qt::SortOrder order);
    void setFlagFilter(const QSet<int>& states);
    void setRatingComparison(int comparison);
    // Held to 0..5.
    void setRating(int rating);
    void setColorLabelFilter(const QSet<int>& labels);
    void setPathsFilter(const VirtualPathSet& paths);
    void setRecursive(bool recursive);
    void setKeywords(const VirtualPathSet& keywords);
    void setSearchText(const QString& text);

signals:
    void showFlagChanged(bool showFlag);
    void showRatingChanged(bool showRating);
    void showColorLabelChanged(bool showColorLabel);
    void showKeywordsChanged(bool showKeywords);
    void showSearchTextChanged(bool showSearchText);
    void showCounterChanged(bool showCounter);
    void sortFieldChanged(int sortField);
    void groupByChanged(int groupBy);
    void sortOrderChanged(Qt::SortOrder sortOrder);
    void flagFilterChanged(QSet<int> flagFilter);
    void ratingComparisonChanged(int ratingComparison);
    void ratingChanged(int rating);
    void colorLabelFilterChanged(QSet<int> colorLabelFilter);
    void pathsFilterChanged(VirtualPathSet pathsFilter);
    void recursiveChanged(bool recursive);
    void keywordsChanged(VirtualPathSet keywords);
    void searchTextChanged(QString searchText);
    void thumbnailTaggingAllowedChanged(bool thumbnailTaggingAllowed);

private:
    QAction* makeAction(const QString& text);
    void registerResetAction();
    void read();
    void write() const;
    static void track(const char* name);

    ThumbnailControlState* m_editBarState;
    ThumbnailControlState* m_centerGridState;
    ThumbnailControlState* m_filmstripState;
    bool m_thumbnailMetadataAllowed = true;
    bool m_thumbnailTaggingAllowed = true;
    bool m_controlsEnabled = true;
    QAction* m_flagAction;
    QAction* m_ratingAction;
    QAction* m_colorLabelAction;
    QAction* m_keywordsAction;
    QAction* m_searchTextAction;
    QAction* m_counterAction;
    QList<int> m_sortFields;
    QList<int> m_groupBys;
    int m_sortField = 260;
    int m_groupBy = 0;
    Qt::SortOrder m_sortOrder = Qt::AscendingOrder;
    QSet<int> m_flagFilter;
    int m_ratingComparison = ComparisonAtLeast;
    int m_rating = 0;
    QSet<int> m_colorLabelFilter;
    VirtualPathSet m_pathsFilter;
    bool m_recursive = true;
    VirtualPathSet m_keywords;
    QString m_searchText;
    FilterSortPresetManager* m_presetManager = nullptr;
};
