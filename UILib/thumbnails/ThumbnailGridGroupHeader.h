#pragma once

#include <QGraphicsWidget>
#include <QVariant>

class ClickableGraphicsWidget;
class QGraphicsLinearLayout;
class ThumbnailHeaderPresentation;

// The banner over one group of the grouped grid: on the left what the
// group's items share, on the right how many there are. The header manager
// places, fills and reuses it; clicks ask the manager to select the group.
class ThumbnailGridGroupHeader : public QGraphicsWidget
{
    Q_OBJECT

public:
    explicit ThumbnailGridGroupHeader(QGraphicsItem* parent = nullptr);

    void setContent(int role, int groupBy, const QVariant& value, int count);
    void updateValue(const QVariant& value);
    int role() const { return m_role; }
    int groupBy() const { return m_groupBy; }
    QVariant value() const { return m_value; }
    int count() const { return m_count; }
    int groupIndex() const { return m_groupIndex; }
    void setGroupIndex(int index) { m_groupIndex = index; }
    QSizeF fixedSize() const { return m_fixedSize; }
    void setFixedSize(const QSizeF& size);

    ThumbnailHeaderPresentation* presentation() const { return m_presentation; }
    QString countText() const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

signals:
    void clickCurrent();
    void toggleSelection();
    void extendSelection();

protected:
    void mousePressEvent(QGraphicsSceneMouseEvent* event) override;
    void mouseReleaseEvent(QGraphicsSceneMouseEvent* event) override;

private:
    void makePresentation(int role, int groupBy);

    QGraphicsLinearLayout* m_row = nullptr;
    QSizeF m_fixedSize{-1, -1};
    int m_groupIndex = -1;
    int m_role = 257;
    int m_groupBy = 0;
    QVariant m_value;
    int m_count = -1;
    ThumbnailHeaderPresentation* m_presentation = nullptr;
    ClickableGraphicsWidget* m_countLabel = nullptr;
};
