#pragma once

#include <QLayout>
#include <QList>

// Gives all its items one square, centred in the layout's rectangle and as
// large as its shorter side.
class SquareLayout : public QLayout
{
    Q_OBJECT

public:
    explicit SquareLayout(QWidget* parent = nullptr);
    ~SquareLayout() override;

    void addItem(QLayoutItem* item) override;
    int count() const override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    Qt::Orientations expandingDirections() const override;
    bool hasHeightForWidth() const override;
    int heightForWidth(int width) const override;
    // The largest of the items' minimum sizes; (-1, -1) when empty.
    QSize minimumSize() const override;
    QSize sizeHint() const override;
    void setGeometry(const QRect& rect) override;

    // The square for a rectangle.
    static QRect squareIn(const QRect& rect);

private:
    QList<QLayoutItem*> items_;
};
