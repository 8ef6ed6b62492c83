/*
 * Passes the viewport's width to the scene on each resize; until setView has supplied a view, the
 * scene is not told.
 */
#include "PresetsContainerWidget.h"

#include "SettingsScene.h"

#include <QGraphicsView>
#include <QResizeEvent>

PresetsContainerWidget::PresetsContainerWidget(SettingsScene* scene, QWidget* parent)
    : QWidget(parent), scene_(scene)
{
    setObjectName(QStringLiteral("PresetsContainerWidget"));
}

void PresetsContainerWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    if (view_)
        scene_->setViewWidth(view_->viewport()->width());
}
