#pragma once

#include <QStyledItemDelegate>

class KeywordSetView;
class KeywordWidget;
class QLabel;

// Paints the set view's keyword rows as keyword chips, checked when the
// current images carry the keyword, and its set rows as styled labels. One
// chip and one label are set up and rendered off screen for every row, so
// a library of thousands of keywords costs no widgets per row.
class KeywordSetItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT

public:
    explicit KeywordSetItemDelegate(KeywordSetView* view);
    ~KeywordSetItemDelegate() override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    void drawWidget(QPainter* painter, QWidget* widget, const QRect& rect, const QPoint& offset) const;

    KeywordSetView* view_;
    KeywordWidget* chip_;
    QLabel* setLabel_;
};
