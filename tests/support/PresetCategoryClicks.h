#pragma once

#include "CategoryObject.h"
#include "SettingsScene.h"
#include "SettingsWidget.h"

#include <QGraphicsView>
#include <QTest>

// Opens the category a preset stands in as the user does on a first start,
// where every category is closed: a click on its header, then the opening
// is let run to its end. True when the category is open.
inline bool openCategoryOf(SettingsWidget* panel, const QString& settingKey)
{
    SettingsScene* scene = panel->scene();
    CategoryObject* header = scene->category(scene->categoryNameOf(settingKey));
    if (!header)
        return false;
    if (!header->isExpanded()) {
        QGraphicsView* view = panel->view();
        view->ensureVisible(header);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->mapFromScene(header->sceneBoundingRect().center()));
    }
    return QTest::qWaitFor([header] { return header->isExpanded() && header->direction() == 0; }, 10000);
}
