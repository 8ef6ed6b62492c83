#pragma once

#include <QLayout>
#include <QList>
#include <QStyle>

// Places its items left to right and wraps them into rows, like words in a
// paragraph (keyword chips, say). It has no size of its own: the parent
// relies on height-for-width. A negative spacing lets the style decide.
class FlowLayout : public QLayout
{
    Q_OBJECT

public:
    FlowLayout(QWidget* parent, int margin = -1, int hSpacing = -1, int vSpacing = -1);
    explicit FlowLayout(int margin = -1, int hSpacing = -1, int vSpacing = -1);
    ~FlowLayout() override;

    void addItem(QLayoutItem* item) override;
    // Adopts the widget and inserts it at the index.
    void insertWidget(int index, QWidget* widget);
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    void setGeometry(const QRect& rect) override;

    int effectiveHorizontalSpacing() const;
    int effectiveVerticalSpacing() const;

private:
    // Places the items in the rectangle (or only measures); the height used.
    int arrangeItems(const QRect& rect, bool testOnly) const;
    int styleSpacing(QStyle::PixelMetric metric) const;

    QList<QLayoutItem*> items_;
    int hSpacing_;
    int vSpacing_;
};
