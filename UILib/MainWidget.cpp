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
