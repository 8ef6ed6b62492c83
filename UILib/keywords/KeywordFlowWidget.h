#pragma once

#include "VirtualPath.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QWidget>

#include <functional>

class ContextGrabber;
class FlowLayout;
class KeywordManager;
class QMenu;
class KeywordWidget;
class QDrag;
class QLabel;

// A set of keyword (or collection) paths as a flow of chips that wraps into
// rows, in insertion order or in the order of a sort function. At most 100
// chips are shown; a text filter picks which. Chips exist only for the
// keywords on show, and only while the widget is visible, so a library of
// many thousand keywords costs a hundred widgets. In check mode the chips
// show which keywords the current images carry, and clicks ask to add or
// remove them; in select mode they can be selected, removed and dragged.
class KeywordFlowWidget : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ResultsLimit = 100;
    using LessThan = std::function<bool(const VirtualPath&, const VirtualPath&)>;
    // Runs a prepared drag offering the actions; by default QDrag::exec.
    using DragRunner = std::function<void(QDrag*, Qt::DropActions)>;

    explicit KeywordFlowWidget(QWidget* parent = nullptr);
    ~KeywordFlowWidget() override;

    void setCheckable(bool checkable);
    bool isCheckable() const { return checkable_; }
    // The list the keywords belong to, as keyword drags name it: 1 recent,
    // 2 all, 3 a set (then text is its name).
    void setAncestor(int type, const QString& text);
    int ancestorType() const { return ancestorType_; }
    // Only while the widget holds no keyword.
    void setSortFunction(LessThan lessThan);
    // Passed to every chip: the chips stand for one image, or for collections.
    void setSingleImage(bool singleImage);
    bool isSingleImage() const { return singleImage_; }
    void setCollection(bool collection);
    bool isCollection() const { return collection_; }
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }
    // The library the chip menu's "Add to Set..." adds to; none hides it.
    void setKeywordManager(KeywordManager* manager) { manager_ = manager; }

    QSet<VirtualPath> keywords() const { return members_; }
    // What is on show, in order.
    QList<VirtualPath> displayedKeywords() const { return shown_; }
    KeywordWidget* chipFor(const VirtualPath& keyword) const { return chips_.value(keyword); }
    int chipCount() const { return chips_.size(); }
    bool isLimited() const;
    QSet<VirtualPath> selection() const { return selection_; }
    QString filter() const { return filter_; }

public slots:
    void clear();
    void addKeyword(const VirtualPath& keyword);
    void addKeywords(const QSet<VirtualPath>& keywords);
    void setKeywords(const QSet<VirtualPath>& keywords);
    void setOrderedKeywords(const QList<VirtualPath>& keywords);
    void removeKeyword(const VirtualPath& keyword);
    void removeKeywords(const QSet<VirtualPath>& keywords);
    // A rename or move in the library: the keyword and those below it are
    // re-based; one that lands on a present keyword merges with it.
    void moveKeyword(const VirtualPath& from, const VirtualPath& to);
    void setCheckedKeywords(const QSet<VirtualPath>& keywords);
    void setFilter(const QString& filter);

signals:
    void addKeywordsRequested(QSet<VirtualPath> keywords);
    void removeKeywordsRequested(QSet<VirtualPath> keywords);
    void createKeywordCollectionRequested(VirtualPath keyword);
    void filterByKeywordsRequested(QSet<VirtualPath> keywords);
    void jumpToCollectionRequested(VirtualPath collection);
    // In check mode, a chip's context menu for the host to show; position
    // and rectangle are global.
    void contextKeywordMenuRequested(VirtualPath keyword, int ancestorType, QString ancestorText, QPoint globalPos,
                                     QRect itemGlobalRect);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool matches(const VirtualPath& keyword) const;
    void insertOrdered(const VirtualPath& keyword);
    void dropKeyword(const VirtualPath& keyword);
    KeywordWidget* createChip(const VirtualPath& keyword);
    void relayout();
    void onSelect(KeywordWidget* chip);
    void onToggleSelect(KeywordWidget* chip);
    void onExtendSelect(KeywordWidget* chip);
    // After the anchor left the selection: the next selected chip on show
    // after it, else the first selected one on show, else none.
    void reanchor(const VirtualPath& oldAnchor);
    void onDrag(KeywordWidget* chip);
    void showSelection();
    // The select mode's own chip menu, on the selection or on the chip.
    void runChipMenu(KeywordWidget* chip, const QPoint& globalPos);
    void fillAddToSetMenu(QMenu* menu, const QSet<VirtualPath>& keywords);
    void addToNewSet(const QSet<VirtualPath>& keywords);
    void removeSelected();

    FlowLayout* flow_;
    QLabel* limitLabel_;
    bool materialised_ = false;
    bool checkable_ = false;
    int ancestorType_ = 2;
    QString ancestorText_;
    LessThan lessThan_;
    QList<VirtualPath> order_;
    QSet<VirtualPath> members_;
    QList<VirtualPath> shown_;
    QHash<VirtualPath, KeywordWidget*> chips_;
    QSet<VirtualPath> checked_;
    QSet<VirtualPath> selection_;
    VirtualPath anchor_;
    QString filter_;
    DragRunner dragRunner_;
    bool singleImage_ = false;
    bool collection_ = false;
    KeywordManager* manager_ = nullptr;
    // Delete removes the selection of the flow a chip was last picked in.
    ContextGrabber* deleteGrabber_;
};
