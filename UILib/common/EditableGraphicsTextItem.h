#pragma once

#include <QGraphicsTextItem>

// The text of a clickable graphics label: without a focus frame, and on a
// darker ground while it is being edited.
class EditableGraphicsTextItem : public QGraphicsTextItem
{
    Q_OBJECT

public:
    explicit EditableGraphicsTextItem(QGraphicsItem* parent = nullptr);

    void setEditing(bool editing);
    bool isEditing() const { return editing_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    bool editing_ = false;
};
