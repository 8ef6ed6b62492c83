/*
 * Switches a text item between display and editing, and paints to match. The editing flag decides
 * both the interaction flags and the ground.
 */
#include "EditableGraphicsTextItem.h"

#include "StyleManager.h"

#include <QPainter>
#include <QStyleOptionGraphicsItem>

EditableGraphicsTextItem::EditableGraphicsTextItem(QGraphicsItem* parent) : QGraphicsTextItem(parent) {}

void EditableGraphicsTextItem::setEditing(bool editing)
{
    if (editing == editing_)
        return;
    editing_ = editing;
    setTextInteractionFlags(editing ? Qt::TextEditorInteraction : Qt::NoTextInteraction);
}

void EditableGraphicsTextItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget)
{
    static const QColor ground
        = StyleManager::instance() ? StyleManager::instance()->color(QStringLiteral("COLOR12")) : QColor("#464646");
    // The option is const, so a copy loses the focus state that would make the base class draw its
    // frame.
    QStyleOptionGraphicsItem plain(*option);
    plain.state &= ~QStyle::State_HasFocus;
    // Filled before the base class paints, so the text lies on top.
    if (editing_)
        painter->fillRect(plain.rect, ground);
    QGraphicsTextItem::paint(painter, &plain, widget);
}
