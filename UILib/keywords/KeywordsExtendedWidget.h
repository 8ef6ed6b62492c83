#pragma once

#include "VirtualPath.h"

#include <QPointer>
#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>

class AutoScrollDetector;
class FilterSortSettings;
class KeywordChangeQueue;
class KeywordFlowWidget;
class KeywordManager;
class KeywordSetView;
class PicklistWidget;
class QAction;
class QActionGroup;
class QLabel;
class QMenu;
class QLineEdit;
class QPushButton;
class QToolButton;
class SearchLineEdit;

// The keyword library: the keywords of the current images, and below a
// collapsible "Keyword Library" with its Recent, All or Sets view, a filter
// line or a line that creates typed keywords in the library (and its sets),
// and the sets menu. A click on a keyword asks the host to add it to, or
// remove it from, the selected images; the widget changes no image itself.
// The All view follows the library in turns (KeywordChangeQueue). In its
// popover form it only relays picks: no menus, no moves, no new keywords.
class KeywordsExtendedWidget : public QWidget
{
    Q_OBJECT

public:
    enum View { RecentView = 0, AllView = 1, SetsView = 2 };

    // name: the host's name, in the object name "KeywordsExtendedWidget-<name>".
    explicit KeywordsExtendedWidget(const QString& name, QWidget* parent = nullptr);
    ~KeywordsExtendedWidget() override;

    // Binds the library; a second call keeps the first manager. With the
    // browser's filter settings, "Filter By" narrows the browser to the
    // chosen keywords; without (the popover), it does nothing.
    void initialize(KeywordManager* manager, FilterSortSettings* filters = nullptr);
    void deinitialize();
    void setCurrentKeywords(const QSet<VirtualPath>& keywords);
    // The keywords the current images carry.
    QSet<VirtualPath> keywords() const;
    void setView(View view);
    View view() const { return view_; }
    void setPopoverMode(bool on);
    bool isPopoverMode() const { return popoverMode_; }

    KeywordFlowWidget* currentKeywords() const { return current_; }
    KeywordFlowWidget* recentKeywords() const { return recent_; }
    KeywordFlowWidget* allKeywords() const { return all_; }
    KeywordSetView* setView() const { return sets_; }
    // Scrolls the host while a keyword is dragged near the set view's edge.
    AutoScrollDetector* autoScrollDetector() const;
    KeywordChangeQueue* changeQueue() const { return queue_; }
    // While the catalog's first scan fills the metadata cache, a note says
    // the keywords are still arriving.
    void setVirginScan(bool virginScan);
    QLabel* virginScanLabel() const { return virginScanLabel_; }

    // Runs a context menu at a global position; by default QMenu::exec.
    using MenuRunner = std::function<void(QMenu& menu, const QPoint& globalPos)>;
    void setMenuRunner(MenuRunner runner) { menuRunner_ = std::move(runner); }

signals:
    void addKeywordsRequested(QSet<VirtualPath> keywords);
    void removeKeywordsRequested(QSet<VirtualPath> keywords);
    // The host makes the smart collection of the images carrying keyword.
    void createKeywordCollectionRequested(VirtualPath keyword);

public slots:
    // The entries of the sets menu.
    void newKeywordSet();
    void importKeywordSet();
    // The menu of a group row: type 1 Recent, 2 All, 3 a keyword set.
    void onContextMenuRequested(int type, const QString& text, int ancestorType, const QString& ancestorText,
                                const QPoint& globalPos, const QRect& itemGlobalRect);
    void onContextKeywordMenuRequested(const VirtualPath& keyword, int ancestorType, const QString& ancestorText,
                                       const QPoint& globalPos, const QRect& itemGlobalRect);
    // The browser's filters back to their default preset, then only the
    // images carrying every one of the keywords.
    void onFilterByKeywordsRequested(const QSet<VirtualPath>& keywords);

protected:
    // Escape in the add line empties it.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildForm();
    void connectFullForm(bool on);
    void connectPopoverForm(bool on);
    void switchView(int view);
    void onFilterAddPicked(int index);
    void onProxyFilterChanged(const QString& filter);
    void buildContextActions();
    void runMenu(QMenu& menu, const QPoint& globalPos);
    void resetContext();
    void onAddKeywordToSetMenuAboutToShow();
    void contextExportSet(bool asText);
    void contextRenameSet();
    void contextDeleteSet();
    void contextRenameKeyword();
    void contextSelectParent();
    void contextCreateChildKeyword();
    void contextDeleteKeyword();
    void contextRemoveKeywordFromSet();
    // The text typed in a frameless name dialog above the pointer; empty
    // when cancelled.
    QString askName(const QString& label, const QString& text);
    void onAddLine();
    void selectSetSoon(const QString& name);
    void onFilter(const QString& text);

    KeywordManager* manager_ = nullptr;
    QPointer<FilterSortSettings> filters_;
    KeywordFlowWidget* current_;
    KeywordFlowWidget* recent_;
    KeywordFlowWidget* all_;
    KeywordSetView* sets_;
    KeywordChangeQueue* queue_;
    SearchLineEdit* filter_;
    QLineEdit* add_;
    QPushButton* libraryButton_ = nullptr;
    QWidget* libraryContainer_ = nullptr;
    QActionGroup* viewActions_ = nullptr;
    QList<QWidget*> viewWidgets_[3];
    View view_ = RecentView;
    PicklistWidget* filterAddPicklist_ = nullptr;
    QWidget* filterControls_ = nullptr;
    QWidget* addControls_ = nullptr;
    QToolButton* setsMenuButton_ = nullptr;
    QMenu* setsMenu_ = nullptr;
    bool popoverMode_ = false;
    QList<QMetaObject::Connection> formConnections_;
    QList<QMetaObject::Connection> managerConnections_;

    // What the open context menu is about.
    struct Context
    {
        int type = -1;
        QString text;
        VirtualPath keyword;
        int ancestorType = -1;
        QString ancestorText;
        QRect itemRect;
    } context_;
    MenuRunner menuRunner_;
    QMenu* addToSetMenu_ = nullptr;
    QAction* exportSetAction_ = nullptr;
    QAction* exportTextAction_ = nullptr;
    QAction* renameSetAction_ = nullptr;
    QAction* deleteSetAction_ = nullptr;
    QAction* renameKeywordAction_ = nullptr;
    QAction* selectParentAction_ = nullptr;
    QAction* createChildAction_ = nullptr;
    QAction* createCollectionAction_ = nullptr;
    QAction* filterByAction_ = nullptr;
    QAction* deleteKeywordAction_ = nullptr;
    QAction* removeFromSetAction_ = nullptr;
    QLabel* virginScanLabel_ = nullptr;
};
