#include "MainWidget.h"

#include <QDebug>

MainWidget::MainWidget(QWidget* parent) : QWidget(parent) {}

bool MainWidget::isZoomedToFit() const
{
    return false;
}

QPointF MainWidget::viewCenter() const
{
    return QPointF();
}

void MainWidget::recenterView(const QPointF& imagePoint)
{
    qWarning() << "MainWidget: no preview view to centre on" << imagePoint;
}

void MainWidget::setDisplayState(int state)
{
    if (state < 0 || state > 2 || state == m_displayState)
        return;
    m_displayState = state;
    emit displayStateChanged(state);
}
