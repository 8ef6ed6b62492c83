#pragma once

#include <QMap>
#include <QPoint>
#include <QPointer>
#include <QRect>
#include <QStringList>
#include <QTimer>
#include <QWidget>

class ControlPanel;
class NavigationWorkspaces;
class QAction;
class QMenu;
class QPropertyAnimation;
class QScrollArea;
class QScrollBar;

// A vertical stack of side panels in a scroll area. It shows its panels in
// a given order above a trailing stretch, runs "Show All", "Hide All",
// "Expand All", "Collapse All" and "Solo Mode" (one solo panel expanded at a
// time) over them, shows its scroll bar on the side the settings and its
// dock choose, reports the height its panels need (its fit height), keeps
// its scroll position and solo mode between runs ("PanelGroup-<id>"), and
// opens a navigation popover listing its panels.
class PanelGroup : public QWidget
{
    Q_OBJECT

public:
    // Scroll-bar positions.
    enum ScrollbarPosition
    {
        Outside = 0,
        Inside = 1,
        Left = 2,
        Right = 3
    };

    // limitHeightToFit: the group's maximum height follows its fit height
    // (the top group of a splitter).
    PanelGroup(const QString& identifier, const QString& displayName, bool limitHeightToFit,
               QWidget* parent = nullptr);
    ~PanelGroup() override;

    const QString& identifier() const { return identifier_; }
    const QString& displayName() const { return displayName_; }

    // A panel already in a group, or with an identifier the group holds, is
    // refused (and logged).
    bool addPanel(ControlPanel* panel);
    // An identifier the group does not hold does nothing.
    void removePanel(const QString& identifier);
    // A shown group lays out the panels added or reordered on the next turn
    // of the event loop, once for all of them; this does it now, so that
    // input handled in the same turn meets them where they are shown.
    void fitPendingContents();
    ControlPanel* panel(const QString& identifier) const { return panels_.value(identifier); }
    QStringList panelIdentifiers() const { return order_; }
    // Unknown and repeated identifiers are skipped (and logged); panels the
    // order leaves out follow it, in their previous order.
    void setPanelOrder(const QStringList& order);
    int availablePanelCount() const;
    QWidget* contentsWidget() const;
    QScrollArea* scrollArea() const;
    QScrollBar* leftScrollBar() const;
    QScrollBar* rightScrollBar() const;

    void setOnRightSide(bool right);
    bool isOnRightSide() const { return onRightSide_; }
    void setScrollbarPosition(int position);
    int scrollbarPosition() const { return scrollbarPosition_; }
    void updateScrollbarSide();
    void setScrollbarEnabled(bool enabled);
    bool isScrollable() const;
    int fitHeight() const { return fitHeight_; }
    // Shown, not collapsed to nothing by its splitter, nor in a dock slid
    // out of the window.
    bool isInView() const;
    int minimumLayoutWidth() const;

    QAction* showAllAction() const { return showAllAction_; }
    QAction* hideAllAction() const { return hideAllAction_; }
    QAction* expandAllAction() const { return expandAllAction_; }
    QAction* collapseAllAction() const { return collapseAllAction_; }
    QAction* soloModeAction() const { return soloModeAction_; }
    void setCustomizeAction(QAction* action);
    // The group's checkable action: its solo mode, which what the group
    // shows (a preset browser's categories, say) may follow too.
    QAction* groupAction() const { return soloModeAction_; }
    // Below the panels' scroll area, always in view; its height counts in
    // the group's fit height.
    void addFooterWidget(QWidget* widget);
    QWidget* footer() const;
    // The first one set stays.
    void setWorkspaceManager(NavigationWorkspaces* manager);
    NavigationWorkspaces* workspaceManager() const { return workspaceManager_; }
    void populateMenu(QMenu* menu);
    // Shows every panel and switches solo mode off (without collapsing).
    void reset();

    // The navigation popover at the pointer, or for a point (group
    // coordinates): the chosen panel expands and scrolls to the top.
    void showNavigation(bool dismissOnHover);
    void showNavigationAt(const QPoint& position, bool dismissOnHover);
    // The listed panel under a point (global coordinates): 0 when none.
    int panelIndexAt(const QList<ControlPanel*>& panels, int globalY) const;

    // The counts behind the commands' enabled states.
    int shownHideableCount() const { return shownHideableCount_; }
    int hideableCount() const { return hideableCount_; }
    int expandedCount() const { return expandedCount_; }
    int collapsibleCount() const { return collapsibleCount_; }
    int expandsWithAllCount() const { return expandsWithAllCount_; }
    int expandedWithAllCount() const { return expandedWithAllCount_; }
    int pendingScrollPosition() const { return pendingScrollPosition_; }
    // The stored position is on its short way back after the first layout.
    bool isRestoringScroll() const { return restoreTimer_->isActive(); }

signals:
    // Shown, or given room again after being collapsed (a dock sliding in
    // says so itself).
    void cameIntoView();
    void fitHeightChanged(int fitHeight);
    void minimumLayoutWidthChanged(int minimumLayoutWidth);
    void panelExpandedChanged(bool expanded, QString panelIdentifier);
    void dockOpen();
    void animationStarted(bool expanding, bool lastPanel);
    void animationFinished();
    void scrollValueChanged(int value);
    // Declared for the panel master; never emitted here.
    void configureRequested();

public slots:
    void showAll();
    void hideAll();
    void expandAll();
    void collapseAll();

protected slots:
    void availableChanged(bool available);
    void shownChanged(bool shown, bool autoExpand);
    void soloModeChanged(bool soloMode);
    void expandedChanged(bool expanded);
    void collapseOffsetChanged(int collapseOffset);
    void minimumWidthChanged();
    void onAnimationFinished();
    void onScrollUp();
    void onScrollDown();
    void onScrollIntoView(QRect rect, int margin);
    void onScrollToTop();
    void checkRestoreScrollPosition();
    void onCustomContextMenuRequested(QPoint pos);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Form;

    void saveState();
    void restoreState();
    // The counts come from the panels themselves, so flags changed without a
    // signal (hideable, solo, "Expand All") never leave them stale.
    void recount();
    // The fit height for the bottom spacer's position: the footer below it.
    void updateFitHeight(int spacerY);
    // Emits cameIntoView when the group is in view now; a repeat is
    // harmless to its listeners.
    void followInView();
    void updateActions();
    void collapseOthers(ControlPanel* keep);
    void updateScrollAreaMinimumWidth();
    void cancelScrollRestore();
    // Scrolls to the asked-for place, and keeps it asked for while it lies
    // beyond the contents laid out so far.
    void applyScrollTarget();
    void insertIntoLayout(ControlPanel* panel);
    // In a shown group, lays the panels out and fits the contents to them:
    // now, or on the next turn of the event loop.
    void fitContentsNow();
    void fitContentsSoon();
    ControlPanel* senderPanel() const;

    Form* form_;
    NavigationWorkspaces* workspaceManager_ = nullptr;
    QString identifier_;
    QString displayName_;
    bool limitHeightToFit_;
    int scrollbarPosition_ = Outside;
    bool onRightSide_ = false;
    int fitHeight_ = 0;
    QMap<QString, ControlPanel*> panels_;
    QStringList order_;
    int shownHideableCount_ = 0;
    int hideableCount_ = 0;
    int expandedCount_ = 0;
    int collapsibleCount_ = 0;
    int expandsWithAllCount_ = 0;
    int expandedWithAllCount_ = 0;
    int widthBeforeAnimation_ = -1;
    bool showAllRunning_ = false;
    int pendingScrollPosition_ = -1;
    QAction* showAllAction_;
    QAction* hideAllAction_;
    QAction* expandAllAction_;
    QAction* collapseAllAction_;
    QAction* soloModeAction_;
    QPointer<QAction> customizeAction_;
    QPropertyAnimation* scrollAnimation_ = nullptr;
    QMetaObject::Connection restoreConnection_;
    QTimer* restoreTimer_ = nullptr;
    bool fitPending_ = false;
    int restoringPosition_ = -1;
    // A place asked for in a panel, in the panel's coordinates; held until
    // the contents have grown to hold it or the user scrolls.
    QPointer<ControlPanel> scrollTargetPanel_;
    QRect scrollTarget_;
    int scrollTargetMargin_ = 0;
};
