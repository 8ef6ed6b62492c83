#pragma once

#include <QList>
#include <QMetaObject>
#include <QPointer>
#include <QWidget>

class ColorLabelMultiSelect;
class FlagMultiSelect;
class KeywordManager;
class PreferencesManager;
class QAction;
class QLabel;
class QMenu;
class QToolButton;
class MediaItemsModel;
class RatingComparisonButton;
class SearchLineEdit;
class SortFieldPicklist;
class StarRatingWidget;

// The one-row bar through which the browser is sorted and filtered. It keeps
// no state of its own: every control mirrors one property of the model's
// filter and sort settings and writes the user's change straight back, and
// the count shows the model's selected, matching and total items.
class FilterSortBar : public QWidget
{
    Q_OBJECT

public:
    explicit FilterSortBar(QWidget* parent = nullptr);

    void setMediaItemsModel(MediaItemsModel* model);
    MediaItemsModel* mediaItemsModel() const { return m_model; }
    // The keyword filter's popover picks from this library; without it the
    // popover never opens.
    void setKeywordManager(KeywordManager* keywords);
    // "Customize Workspaces..." closes the action menu and opens the
    // preferences at "Workspaces".
    void setPreferencesManager(PreferencesManager* preferences);
    QAction* workspacesAction() const { return m_workspaces; }
    bool isPopoverOpen() const { return m_popoverOpen; }

    QLabel* countLabel() const { return m_countLabel; }
    SortFieldPicklist* sortPicklist() const { return m_sortPicklist; }
    QToolButton* sortDirectionButton() const { return m_sortDirection; }
    StarRatingWidget* starWidget() const { return m_stars; }
    FlagMultiSelect* flagMultiSelect() const { return m_flags; }
    RatingComparisonButton* ratingComparisonButton() const { return m_comparison; }
    ColorLabelMultiSelect* colorLabelMultiSelect() const { return m_colorLabels; }
    SearchLineEdit* searchText() const { return m_search; }
    QToolButton* keywordsButton() const { return m_keywords; }
    QMenu* actionMenu() const { return m_actionMenu; }

signals:
    void ensureWidgetVisible(QWidget* widget, int xmargin, int ymargin);
    void dockOpen();

public slots:
    void focusKeywords();
    void focusFilter();
    void onCountChanged(int numSelected, int numFiltered, int numTotal, bool activeFilter);
    void onSortOrderChanged(Qt::SortOrder sortOrder);
    void setSortOrder(bool reversed);
    void onKeywordsClicked();
    void updateControlVisibility();
    void onActionMenuAboutToShow();
    void onActionMenuAboutToHide();

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* addSpacer(const QString& name);
    QWidget* addDivider(const QString& name);

    QWidget* m_holder = nullptr;
    QToolButton* m_action = nullptr;
    QMenu* m_actionMenu = nullptr;
    QWidget* m_sortSpacer = nullptr;
    QLabel* m_sortLabel = nullptr;
    SortFieldPicklist* m_sortPicklist = nullptr;
    QToolButton* m_sortDirection = nullptr;
    QWidget* m_filterSpacer = nullptr;
    QLabel* m_filterLabel = nullptr;
    QWidget* m_filterLabelSpacer = nullptr;
    FlagMultiSelect* m_flags = nullptr;
    QWidget* m_flagSpacer = nullptr;
    RatingComparisonButton* m_comparison = nullptr;
    StarRatingWidget* m_stars = nullptr;
    ColorLabelMultiSelect* m_colorLabels = nullptr;
    QWidget* m_colorLabelSpacer = nullptr;
    QWidget* m_starSpacer = nullptr;
    QToolButton* m_keywords = nullptr;
    QWidget* m_keywordsSpacer = nullptr;
    SearchLineEdit* m_search = nullptr;
    QWidget* m_countSpacer = nullptr;
    QLabel* m_countLabel = nullptr;
    bool m_controlsEnabled = true;
    bool m_popoverOpen = false;
    QPointer<KeywordManager> m_keywordManager;
    QPointer<PreferencesManager> m_preferences;
    QAction* m_workspaces = nullptr;
    MediaItemsModel* m_model = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
