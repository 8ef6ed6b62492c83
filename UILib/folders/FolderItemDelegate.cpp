#include "FolderItemDelegate.h"

#include "FolderItemsModel.h"
#include "FolderTreeNode.h"
#include "FolderView.h"
#include "StyleManager.h"
#include "VirtualPath.h"
#include "VolumeInfo.h"
#include "VolumeInfoWidget.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolTip>
#include <QWindow>

namespace {

QColor styleColour(const char* name, const QColor& fallback)
{
    const QColor colour = StyleManager::instance() ? StyleManager::instance()->color(QLatin1String(name)) : QColor();
    return colour.isValid() ? colour : fallback;
}

} // namespace

FolderItemDelegate::FolderItemDelegate(FolderView* view)
    : QStyledItemDelegate(view)
    , view_(view)
    , actionColour_(styleColour("Action", QColor(0xe0, 0x40, 0x30)))
    , outlineColour_(styleColour("COLOR12", QColor(0x3d, 0x8e, 0xe8)))
    , stamp_(new VolumeInfoWidget)
{
}

FolderItemDelegate::~FolderItemDelegate()
{
    delete stamp_;
}

QLine FolderItemDelegate::strikeThroughLine(const QRect& row, bool hasDecoration, int textWidth)
{
    const int start = row.left() + (hasDecoration ? 31 : 5);
    const int end = qMin(start + textWidth + 2, row.right() - 5);
    const int y = row.top() + row.height() / 2;
    return QLine(start, y, qMax(start, end), y);
}

void FolderItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FolderTreeNode* node = view_->sourceItem(index);
    if (!node)
        return;
    QStyleOptionViewItem copy(option);
    const bool isContext = view_->contextIndex().isValid() && QModelIndex(view_->contextIndex()) == index;
    if (isContext)
        copy.state |= QStyle::State_MouseOver;
    const int kind = node->kind();
    const bool collectionsRoot = kind == Collection && node->virtualPath().fragments().isEmpty();
    if (kind == Volume || collectionsRoot) {
        // Header rows are the stamp widget rendered at the row's size, at
        // the window's pixel ratio so they stay sharp on HiDPI screens.
        stamp_->setFixedSize(option.rect.size());
        if (kind == Volume)
            stamp_->setVolume(node->volume(), copy);
        else
            stamp_->setHeader(node->name(), copy);
        const QWindow* window = view_->window() ? view_->window()->windowHandle() : nullptr;
        const qreal ratio = window ? window->devicePixelRatio() : 1.0;
        QPixmap pixmap(QSize(qRound(option.rect.width() * ratio), qRound(option.rect.height() * ratio)));
        pixmap.setDevicePixelRatio(ratio);
        pixmap.fill(Qt::transparent);
        stamp_->render(&pixmap, QPoint(), QRegion(), QWidget::DrawWindowBackground | QWidget::DrawChildren);
        painter->drawPixmap(option.rect.topLeft(), pixmap);
        return;
    }
    if (kind == RootFolder)
        copy.textElideMode = Qt::ElideLeft;
    QStyledItemDelegate::paint(painter, copy, index);
    if (node->hasPendingDelete()) {
        const QString text = index.data(Qt::DisplayRole).toString();
        const int width = option.fontMetrics.horizontalAdvance(text);
        painter->save();
        painter->setPen(QPen(actionColour_, 1));
        painter->drawLine(strikeThroughLine(option.rect, index.data(Qt::DecorationRole).isValid(), width));
        painter->restore();
    }
    if (isContext) {
        painter->save();
        painter->setPen(QPen(outlineColour_, 1));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
        painter->restore();
    }
}

QSize FolderItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const FolderTreeNode* node = view_->sourceItem(index);
    if (!node)
        return QSize(-1, -1);
    if (node->kind() == Volume || (node->kind() == Collection && node->virtualPath().fragments().isEmpty()))
        return stamp_->sizeHint();
    return QStyledItemDelegate::sizeHint(option, index);
}

bool FolderItemDelegate::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                                   const QModelIndex& index)
{
    if (!event || !view)
        return false;
    if (event->type() == QEvent::ToolTip) {
        const FolderTreeNode* node = view_->sourceItem(index);
        if (!node) {
            QToolTip::showText(QPoint(), QString());
            return true;
        }
        if (node->kind() == Volume) {
            // Its folders and its used, free and total space.
            if (node->volume())
                VolumeInfoWidget::showVolumeToolTip(node->volume(), event->globalPos());
            return true;
        }
    }
    return QAbstractItemDelegate::helpEvent(event, view, option, index);
}
