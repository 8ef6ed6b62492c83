/*
 * Builds two kinds of separator line, both tagged with a dynamic property that a style sheet can
 * select.
 */
#include "HorizontalDivider.h"

#include <QFrame>
#include <QString>
#include <QVariant>
#include <QVBoxLayout>

QWidget* createHorizontalDivider(QWidget* parent)
{
    auto* divider = new QWidget(parent);
    auto* layout = new QVBoxLayout(divider);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* line = new QFrame(divider);
    line->setFrameShape(QFrame::HLine);
    line->setProperty("HorizontalDivider", true);
    layout->addWidget(line);
    // The space is inside the returned widget, so hiding or deleting the divider takes the gap
    // away with the line.
    layout->addSpacing(7);
    return divider;
}

QFrame* createHorizontalLine(const QString& name, QWidget* parent)
{
    auto* line = new QFrame(parent);
    line->setObjectName(name);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    return line;
}
