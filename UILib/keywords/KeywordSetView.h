#pragma once

#include "VirtualPath.h"

#include <QPersistentModelIndex>
#include <QSet>
#include <QTreeView>

#include <functional>

class AutoScrollDetector;
class QDrag;

// The keyword library's groups as a tree: "Recent", "All" and one row per
// keyword set, each with its keywords. Keywords are dragged out with the
// keyword payload and dropped back to move them within their group or to
// add them to another set. Only drags of this program are taken, and the
// Recent group takes none: its rows are no place in the hierarchy. The
// view is as tall as its content; its host scrolls it.
class KeywordSetView : public QTreeView
{
    Q_OBJECT

public:
    // The row kinds of the keyword set model.
    enum Kind { RecentKind = 1, AllKind = 2, SetKind = 3, KeywordKind = 4 };
    // The model's roles: the row kind, its path, and the drop-target mark.
    enum Role { KindRole = Qt::UserRole + 1, PathRole = Qt::UserRole + 2, MarkedRole = Qt::UserRole + 3 };
    using DragRunner = std::function<void(QDrag*)>;
    // Whether a drop comes from a drag of this program; by default what Qt
    // tells (KeywordDrag::isFromThisProcess).
    using SourceCheck = std::function<bool(const QDropEvent*)>;

    struct Drop
    {
        enum Action { Nothing, Move, AddToSet } action = Nothing;
        VirtualPath to;   // Move
        QString set;      // AddToSet
    };

    explicit KeywordSetView(QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // Only a keyword set proxy model is taken; the All row starts current.
    void setModel(QAbstractItemModel* model) override;
    void setDragRunner(DragRunner runner) { dragRunner_ = std::move(runner); }
    void setSourceCheck(SourceCheck check) { sourceCheck_ = std::move(check); }
    // The kind and name of the group a row belongs to.
    void topLevelAncestor(const QModelIndex& index, int* kind, QString* text) const;
    QPersistentModelIndex dropTarget() const { return dropTarget_; }
    // The keywords the current images carry; a click on a keyword row asks
    // to add it when it is not carried, to remove it when it is.
    void setCheckedKeywords(const QSet<VirtualPath>& keywords);
    QSet<VirtualPath> checkedKeywords() const { return checked_; }
    bool isKeywordChecked(const VirtualPath& keyword) const { return checked_.contains(keyword); }
    // Makes the set's row the one selected and current.
    void selectSet(const QString& name);
    // Hosts scroll on its scrollUp and scrollDown while a drag hovers near
    // the view's visible top or bottom.
    AutoScrollDetector* autoScrollDetector() const { return autoScrollDetector_; }

    // What a drop of keyword (dragged from the group setType/setName) on a
    // row of rowKind/rowPath in the group ancestorKind/ancestorText does.
    static Drop decideDrop(const VirtualPath& keyword, int setType, const QString& setName, int rowKind,
                           const VirtualPath& rowPath, int ancestorKind, const QString& ancestorText);

public slots:
    void recalculateHeight();

signals:
    void addKeywordsRequested(QSet<VirtualPath> keywords);
    void removeKeywordsRequested(QSet<VirtualPath> keywords);
    void moveKeywordRequested(VirtualPath from, VirtualPath to);
    void addKeywordsToSetRequested(QSet<VirtualPath> keywords, QString setName);
    // A context menu for a group row (Recent, All or a set) and for a
    // keyword row; positions and rectangles are global.
    void contextMenuRequested(int type, QString text, int ancestorType, QString ancestorText, QPoint globalPos,
                              QRect itemGlobalRect);
    void contextKeywordMenuRequested(VirtualPath keyword, int ancestorType, QString ancestorText, QPoint globalPos,
                                     QRect itemGlobalRect);

protected:
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    bool acceptsDrag(const QDropEvent* event, VirtualPath* keyword, int* setType, QString* setName) const;
    void setDropTarget(const QModelIndex& index);
    void startKeywordDrag();

    QPoint pressPosition_;
    QPersistentModelIndex dropTarget_;
    QList<QMetaObject::Connection> modelConnections_;
    QSize sizeHint_;
    DragRunner dragRunner_;
    QSet<VirtualPath> checked_;
    SourceCheck sourceCheck_;
    AutoScrollDetector* autoScrollDetector_;
};
