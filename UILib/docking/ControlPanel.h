#pragma once

#include <QPointer>
#include <QRect>
#include <QString>
#include <QWidget>

class AutoScrollDetector;
class ClickableWidget;
class LvPushButton;
class PanelGroup;
class QAction;
class QHBoxLayout;
class QKeySequence;
class QPropertyAnimation;
class QVBoxLayout;

// The base of every side panel: a 28 px header with an expander button that
// carries the panel's name (and an optional control-bar widget beside it)
// over a content area. The content collapses to the header with a 250 ms
// slide (it moves under a mask, so it is not laid out again per frame), the
// panel can be shown and hidden, and its expanded state is kept in the
// shared preferences under "ControlPanel-<identifier>". While the top of an
// expanded panel is scrolled out of view, its header floats at the top of
// the visible part.
class ControlPanel : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)
    Q_PROPERTY(int collapseOffset READ collapseOffset WRITE setCollapseOffset NOTIFY collapseOffsetChanged)

public:
    // restoreExpanded: apply the stored expanded state at once. The panel
    // starts hidden; its group shows it.
    ControlPanel(const QString& identifier, const QString& displayName, QWidget* parent = nullptr,
                 bool expanded = true, bool restoreExpanded = false);
    ~ControlPanel() override;

    const QString& identifier() const { return identifier_; }
    const QString& displayName() const { return displayName_; }
    // How long the panel takes to fold or unfold, in milliseconds.
    static int animationDuration();
    bool expanded() const { return expanded_; }
    bool isExpanded() const { return expanded_; }
    int collapseOffset() const { return collapseOffset_; }
    bool defaultExpanded() const { return defaultExpanded_; }

    bool isAvailable() const { return available_; }
    void setAvailable(bool available);
    bool isHideable() const { return hideable_; }
    void setHideable(bool hideable);
    bool isShown() const { return shown_; }
    bool isCollapsible() const { return collapsible_; }
    // A panel that cannot collapse is expanded first and shows no expander;
    // Collapse All and solo mode pass it by.
    void setCollapsible(bool collapsible);
    bool expandsWithAll() const { return expandsWithAll_; }
    void setExpandsWithAll(bool expandsWithAll);
    bool soloEnabled() const { return soloEnabled_; }
    void setSoloEnabled(bool soloEnabled);
    bool controlBarWidgetOnlyWhenExpanded() const { return controlBarWidgetOnlyWhenExpanded_; }
    void setControlBarWidgetOnlyWhenExpanded(bool onlyWhenExpanded);
    bool expanderVisible() const;
    // Hidden, a click on the header no longer toggles the panel.
    void setExpanderVisible(bool visible);
    bool controlBarVisible() const { return controlBarShown_; }
    // Hiding the header of a collapsed panel expands it first; a panel
    // without header cannot collapse.
    void setControlBarVisible(bool visible);
    bool expanderOnRight() const { return expanderOnRight_; }
    void setExpanderOnRight(bool right);

    QWidget* container() const;
    ClickableWidget* controlBar() const;
    QWidget* fixedControlBar() const;
    LvPushButton* expanderButton() const;
    QWidget* floatingHeader() const { return floatingHeader_; }
    bool isHeaderFloating() const { return headerFloating_; }
    QPropertyAnimation* animation() const { return animation_; }

    // The panel owns its content: a new one deletes the old; null removes it.
    void setContentWidget(QWidget* widget);
    QWidget* contentWidget() const { return content_; }
    // Not owned; the one it replaces is left to its owner.
    void setControlBarWidget(QWidget* widget);
    QWidget* controlBarWidget() const { return controlBarWidget_; }
    void setAutoScrollDetector(AutoScrollDetector* detector);
    void setPanelGroup(PanelGroup* group);
    void clearPanelGroup();
    PanelGroup* panelGroup() const;
    // "Go to <name> Panel": expands the panel and scrolls it to the top. A
    // panel whose identifier another panel took registers nothing.
    void registerShortcut(const QKeySequence& defaultKey);
    // The object name a panel of that identifier starts with, and the
    // identifier of the command registerShortcut adds for an object name.
    static QString objectNameFor(const QString& identifier);
    static QString toggleCommand(const QString& objectName);
    QAction* shortcutAction() const { return shortcutAction_; }

    // Stops pending work and refreshes what the panel shows, when the window
    // closes.
    virtual void refreshState();

signals:
    void availableChanged(bool available);
    void shownChanged(bool shown, bool autoExpand);
    void expandedChanged(bool expanded);
    void collapseOffsetChanged(int collapseOffset);
    // Subclasses emit it when their minimum width changes.
    void minimumWidthChanged();
    void animationStarted(bool expanding, bool lastPanel);
    void animationFinished();
    void scrollValueChanged(int value);
    void moved(int value);
    void addedToGroup(PanelGroup* panelGroup);
    void scrollUp();
    void scrollDown();
    void scrollIntoView(QRect rect, int margin);
    void scrollToTop();
    void dockOpen();

public slots:
    void setShown(bool shown, bool autoExpand = true);
    void setExpanded(bool expanded, bool animate = true);
    void toggleExpanded();
    void toggleShown();
    void expandAndScrollToTop();
    void setHighlightControls(bool highlightControls);
    // rect: in the coordinates of the container.
    void requestScrollIntoView(QRect rect, int margin);
    void requestScrollToTop();
    void requestDockOpen();
    void onScrollValueChanged(int value);

protected slots:
    void toggleExpandedTriggered();
    void setCollapseOffset(int collapseOffset);
    void collapseAnimationFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    struct Form;

    void saveState();
    void restoreState(bool restoreExpanded);
    void measureCollapsedContent();
    void updateFloatingHeader();
    void setHeaderFloating(bool floating);
    void positionFloatingHeader();
    bool isLastPanel() const;
    int containerMargins() const;

    Form* form_;
    QString identifier_;
    QString displayName_;
    bool defaultExpanded_;
    QPointer<AutoScrollDetector> autoScrollDetector_;
    bool expanderOnRight_ = false;
    QPointer<PanelGroup> panelGroup_;
    bool restoring_ = false;
    bool available_ = true;
    bool hideable_ = true;
    bool shown_ = true;
    bool collapsible_ = true;
    bool expanded_;
    bool controlBarWidgetOnlyWhenExpanded_ = false;
    bool expandsWithAll_ = true;
    bool soloEnabled_ = true;
    int collapseOffset_ = 0;
    bool hasContent_ = false;
    QPropertyAnimation* animation_;
    QWidget* content_ = nullptr;
    QPointer<QWidget> controlBarWidget_;
    bool controlBarShown_ = true;
    QWidget* floatingHeader_;
    QHBoxLayout* floatingLayout_;
    bool headerFloating_ = false;
    bool highlightDismissed_ = false;
    QMetaObject::Connection headerConnection_;
    QMetaObject::Connection groupConnection_;
    QAction* shortcutAction_ = nullptr;
};
