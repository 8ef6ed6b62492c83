#pragma once

#include <QList>
#include <QMetaObject>
#include <QWidget>

class QLabel;
class QMenu;
class QToolButton;
class MediaItemsModel;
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

    QLabel* countLabel() const { return m_countLabel; }
    SortFieldPicklist* sortPicklist() const { return m_sortPicklist; }
    QToolButton* sortDirectionButton() const { return m_sortDirection; }
    StarRatingWidget* starWidget() const { return m_stars; }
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
    StarRatingWidget* m_stars = nullptr;
    QWidget* m_starSpacer = nullptr;
    QToolButton* m_keywords = nullptr;
    QWidget* m_keywordsSpacer = nullptr;
    SearchLineEdit* m_search = nullptr;
    QWidget* m_countSpacer = nullptr;
    QLabel* m_countLabel = nullptr;
    bool m_controlsEnabled = true;
    MediaItemsModel* m_model = nullptr;
    QList<QMetaObject::Connection> m_connections;
};
