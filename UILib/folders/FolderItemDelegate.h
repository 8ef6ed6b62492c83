#pragma once

#include <QColor>
#include <QStyledItemDelegate>

class FolderView;
class VolumeInfoWidget;

// Draws the rows of the folder tree: volumes and the collections root as
// header bands, the other rows in the standard way, struck through while
// their deletion is being confirmed, and outlined while they are the target
// of a drop or of an open context menu.
class FolderItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit FolderItemDelegate(FolderView* view);
    ~FolderItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

    // Where the strike-through line runs in a row: from the left of the text
    // (past the icon when there is one) to the text's end, never closer than
    // 5 px to the row's right edge.
    static QLine strikeThroughLine(const QRect& row, bool hasDecoration, int textWidth);

    // The stamp that header rows are rendered from; it keeps the content of
    // the last header drawn.
    VolumeInfoWidget* stamp() const { return stamp_; }

public slots:
    // Volumes show their folders and space; rows without a node hide any
    // tool tip; other rows show the model's tool tip.
    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

private:
    FolderView* view_;
    QColor actionColour_;
    QColor outlineColour_;
    VolumeInfoWidget* stamp_ = nullptr;
};
