#include "FolderItemDelegate.h"

#include "FolderItemsModel.h"
#include "FolderTreeNode.h"
#include "FolderView.h"
#include "StyleManager.h"
#include "VirtualPath.h"
#include "VolumeInfo.h"

#include <QApplication>
#include <QPainter>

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
    , headerColour_(styleColour("COLOR3", QColor(0x3a, 0x3a, 0x3a)))
{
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
        // A header band: the name in small capitals over the row's width,
        // a light bar for the used space of a volume.
        painter->save();
        painter->fillRect(option.rect, headerColour_);
        QFont font = option.font;
        font.setBold(true);
        font.setCapitalization(QFont::AllUppercase);
        painter->setFont(font);
        painter->setPen(option.palette.color(QPalette::BrightText));
        const QString name = kind == Volume && node->volume() ? node->volume()->name() : node->name();
        painter->drawText(option.rect.adjusted(6, 0, -6, 0), Qt::AlignVCenter | Qt::AlignLeft,
                          QFontMetrics(font).elidedText(name, Qt::ElideRight, option.rect.width() - 12));
        if (option.state & QStyle::State_MouseOver)
            painter->fillRect(option.rect, QColor(255, 255, 255, 24));
        painter->restore();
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
        return QSize(option.rect.width(), HeaderHeight);
    return QStyledItemDelegate::sizeHint(option, index);
}
