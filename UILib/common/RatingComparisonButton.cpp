/*
 * Leaves the stepping to a RotatorButton and shows its value as a sign. A click or a pick in the
 * menu goes into the rotator and comes back first as valueChanged, if the value is new, and then
 * as clicked; setComparison brings back only valueChanged.
 */
#include "RatingComparisonButton.h"

#include "RotatorButton.h"

#include <QContextMenuEvent>
#include <QWindow>

RatingComparisonButton::RatingComparisonButton(QWidget* parent)
    : QToolButton(parent), m_rotator(new RotatorButton(this))
{
    setObjectName(QStringLiteral("RatingComparisonButton"));
    setAutoRaise(true);
    connect(this, &QToolButton::clicked, m_rotator, &RotatorButton::click);
    connect(m_rotator, &RotatorButton::valueChanged, this, &RatingComparisonButton::onValueChanged);
    connect(m_rotator, &RotatorButton::clicked, this, &RatingComparisonButton::onClicked);
    const qreal ratio = parent && parent->window() ? parent->window()->devicePixelRatioF() : 1.0;
    // The texts are for the menu, as the button itself shows a sign. The first item added becomes
    // current, so a new button starts with ComparisonEqual.
    m_rotator->addItem(tr("Equal to"), QIcon(), QIcon(), ComparisonEqual, ratio);
    m_rotator->addItem(tr("At least"), QIcon(), QIcon(), ComparisonAtLeast, ratio);
    m_rotator->addItem(tr("At most"), QIcon(), QIcon(), ComparisonAtMost, ratio);
    onValueChanged(m_rotator->value());
}

RatingComparisonButton::Comparison RatingComparisonButton::comparison() const
{
    return Comparison(m_rotator->value());
}

void RatingComparisonButton::setComparison(Comparison comparison)
{
    // An enum variable can hold other numbers, from a cast for example; these leave the comparison
    // as it is.
    if (comparison != ComparisonEqual && comparison != ComparisonAtLeast && comparison != ComparisonAtMost)
        return;
    m_rotator->setValue(comparison);
}

void RatingComparisonButton::onValueChanged(int value)
{
    setText(value == ComparisonAtMost ? QStringLiteral("\u2264")
            : value == ComparisonAtLeast ? QStringLiteral("\u2265")
                                         : QStringLiteral("="));
    emit comparisonChanged(Comparison(value));
}

void RatingComparisonButton::onClicked(int value)
{
    emit clicked(Comparison(value));
}

void RatingComparisonButton::contextMenuEvent(QContextMenuEvent* event)
{
    // A pick runs through the rotator and reaches onClicked just as a click on the button does.
    m_rotator->showMenu(this, event->globalPos());
}
