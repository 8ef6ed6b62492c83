/*
 * Draws tree rows by loading each row's data into a shared widget, rendering that widget to a
 * pixmap and painting the pixmap at the row's place. The row kind from the model picks the chip,
 * the label or the standard painting. Check marks are read from the view at paint time, so the
 * view has only to repaint when they change. Both sizeHint and paint reconfigure the same chip, so
 * neither may rely on what an earlier call left in it.
 */
#include "KeywordSetItemDelegate.h"

#include "KeywordSetView.h"
#include "KeywordWidget.h"

#include <QItemSelectionModel>
#include <QLabel>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QWindow>

KeywordSetItemDelegate::KeywordSetItemDelegate(KeywordSetView* view)
    : QStyledItemDelegate(view)
    , view_(view)
    , chip_(new KeywordWidget)
    , setLabel_(new QLabel)
{
    setLabel_->setProperty("Set", true);
}

// Neither widget has a parent, so nothing else would delete them.
KeywordSetItemDelegate::~KeywordSetItemDelegate()
{
    delete chip_;
    delete setLabel_;
}

void KeywordSetItemDelegate::drawWidget(QPainter* painter, QWidget* widget, const QRect& rect,
                                        const QPoint& offset) const
{
    const QWindow* window = view_->window() ? view_->window()->windowHandle() : nullptr;
    // The pixmap is sized in device pixels to stay sharp: a 100 by 24 row at ratio 1.5 needs 150
    // by 36. Before the view has a native window, 1.0 is used.
    const qreal ratio = window ? window->devicePixelRatio() : 1.0;
    QPixmap pixmap(qRound(rect.width() * ratio), qRound(rect.height() * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    // Leaving out the window background flag keeps the pixmap transparent where the widget paints
    // nothing.
    widget->render(&pixmap, offset, QRegion(), QWidget::DrawChildren);
    painter->drawPixmap(rect.topLeft(), pixmap);
}

void KeywordSetItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                   const QModelIndex& index) const
{
    switch (index.data(KeywordSetView::KindRole).toInt()) {
    case KeywordSetView::KeywordKind: {
        const VirtualPath keyword = index.data(KeywordSetView::PathRole).value<VirtualPath>();
        chip_->setKeyword(keyword);
        chip_->setCheckable(true);
        chip_->setChecked(view_->isKeywordChecked(keyword));
        // The chip is in no layout, so it has to be given its size by hand for the keyword just
        // set.
        chip_->setFixedSize(chip_->sizeHint());
        // The one pixel offset centres the chip in the two extra pixels that sizeHint adds.
        drawWidget(painter, chip_, option.rect, QPoint(0, 1));
        break;
    }
    case KeywordSetView::SetKind: {
        const QItemSelectionModel* selection = view_->selectionModel();
        setLabel_->setProperty("Selected", selection && selection->isSelected(index));
        setLabel_->setProperty("Hovered", bool(option.state & QStyle::State_MouseOver));
        setLabel_->setProperty("Marked", index.data(KeywordSetView::MarkedRole).toBool());
        setLabel_->setText(index.data(Qt::DisplayRole).toString());
        setLabel_->setFixedSize(option.rect.size());
        // Style sheet rules that depend on properties are not evaluated again when a property
        // changes; repolishing applies the new values before rendering.
        setLabel_->style()->unpolish(setLabel_);
        setLabel_->style()->polish(setLabel_);
        drawWidget(painter, setLabel_, option.rect, QPoint(0, 0));
        break;
    }
    default:
        QStyledItemDelegate::paint(painter, option, index);
        break;
    }
}

QSize KeywordSetItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (index.data(KeywordSetView::KindRole).toInt() == KeywordSetView::KeywordKind) {
        // Sized for the keyword the row shows.
        chip_->setKeyword(index.data(KeywordSetView::PathRole).value<VirtualPath>());
        chip_->setCheckable(true);
        // One pixel of space above and one below: a 22 pixel chip gets a 24 pixel row.
        return chip_->sizeHint() + QSize(0, 2);
    }
    return QStyledItemDelegate::sizeHint(option, index);
}
