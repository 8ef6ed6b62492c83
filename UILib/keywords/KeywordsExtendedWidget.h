#pragma once

#include "VirtualPath.h"

#include <QRect>
#include <QSet>
#include <QWidget>

#include <functional>

class KeywordChangeQueue;
class KeywordFlowWidget;
class KeywordManager;
class KeywordSetView;
class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QLineEdit;
class QStackedWidget;

// The keyword library: the keywords of the current images, and the Recent,
// All or Sets view of the whole library, with a filter line and a line to
// add typed keywords. A click on a keyword asks the host to add it to, or
// remove it from, the selected images; the widget changes no image itself.
// The All view follows the library in turns (KeywordChangeQueue).
class KeywordsExtendedWidget : public QWidget
{
    Q_OBJECT

public:
    enum View { RecentView = 0, AllView = 1, SetsView = 2 };

    // name: the host's name, in the object name "KeywordsExtendedWidget-<name>".
    explicit KeywordsExtendedWidget(const QString& name, QWidget* parent = nullptr);
    ~KeywordsExtendedWidget() override;

    // Binds the library; a second call keeps the first manager.
    void initialize(KeywordManager* manager);
    void deinitialize();
    void setCurrentKeywords(const QSet<VirtualPath>& keywords);
    void setView(View view);

    KeywordFlowWidget* currentKeywords() const { return current_; }
    KeywordFlowWidget* recentKeywords() const { return recent_; }
    KeywordFlowWidget* allKeywords() const { return all_; }
    KeywordSetView* setView() const { return sets_; }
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
    // The host narrows the browser to the images carrying keyword.
    void filterByKeywordRequested(VirtualPath keyword);

public slots:
    // The menu of a group row: type 1 Recent, 2 All, 3 a keyword set.
    void onContextMenuRequested(int type, const QString& text, int ancestorType, const QString& ancestorText,
                                const QPoint& globalPos, const QRect& itemGlobalRect);
    void onContextKeywordMenuRequested(const VirtualPath& keyword, int ancestorType, const QString& ancestorText,
                                       const QPoint& globalPos, const QRect& itemGlobalRect);

private:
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
    void onFilter(const QString& text);

    KeywordManager* manager_ = nullptr;
    KeywordFlowWidget* current_;
    KeywordFlowWidget* recent_;
    KeywordFlowWidget* all_;
    KeywordSetView* sets_;
    KeywordChangeQueue* queue_;
    QComboBox* viewPicklist_;
    QStackedWidget* views_;
    QLineEdit* filter_;
    QLineEdit* add_;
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
