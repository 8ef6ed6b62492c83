/*
 * Builds a scroll area around one content widget, whose inner column takes the controls.
 */
#include "TabWidget.h"

#include <QHBoxLayout>
#include <QPalette>
#include <QVBoxLayout>

namespace amplon {

TabWidget::TabWidget()
{
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    QPalette palette = viewport()->palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        palette.setBrush(group, QPalette::Window, Qt::NoBrush);
    // The content inherits this palette once it is a child, so the background fill that
    // setWidget() turns on for it paints nothing either.
    viewport()->setPalette(palette);
    auto* content = new QWidget;
    auto* row = new QHBoxLayout(content);
    row->setContentsMargins(2, 0, 2, 0);
    // Holds the content at its layout's size hint, so it grows with controls added later.
    row->setSizeConstraint(QLayout::SetFixedSize);
    inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(4);
    inner->setSizeConstraint(QLayout::SetFixedSize);
    row->addLayout(inner);
    row->addSpacing(10);
    setWidget(content);
}

} // namespace amplon
