/*
 * Supplies what the general preset grid needs for camera profiles: a details dialog, file removal
 * and a renderer. Presets of another type are refused by a cast in the first two.
 */
#include "DCPGraphicsWidget.h"

#include "DCPRenderer.h"
#include "MediaCache.h"

#include "DCPPreset.h"
#include "DCPPresetManager.h"
#include "EditPresetDialog.h"
#include "UserLookFolder.h"

#include <QGraphicsScene>
#include <QGraphicsView>

DCPGraphicsWidget::DCPGraphicsWidget(QGraphicsItem* parent) : BrowseGraphicsWidget(parent)
{
}

// Returns true only if the dialog was accepted; otherwise name, category and description are left
// untouched.
bool DCPGraphicsWidget::editPreset(const Preset* preset, QString& name, QString& category, QString& description)
{
    const auto* dcp = dynamic_cast<const DCPPreset*>(preset);
    if (!dcp)
        return false;
    // A graphics item is no QWidget, so the scene's first view serves as the dialog's parent, or
    // none if there is no view.
    QWidget* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    EditPresetDialog dialog(QStringLiteral("DCPEditor"), view);
    dialog.setPresetManager(presetManager(), true);
    dialog.setDefaultCategory(tr("My Camera Profiles"));
    dialog.setWindowTitle(tr("Import DCP"));
    dialog.setPresetDetails(dcp->presetName(), dcp->presetCategory(), dcp->presetDescription());
    if (dialog.exec() != QDialog::Accepted)
        return false;
    name = dialog.presetName();
    category = dialog.presetCategory();
    description = dialog.presetDescription();
    return true;
}

// Needs both a DCPPreset and a DCPPresetManager, whose user folder is where the file is removed;
// lacking either, it does nothing.
void DCPGraphicsWidget::removePresetFiles(const Preset* preset)
{
    const auto* dcp = dynamic_cast<const DCPPreset*>(preset);
    const auto* manager = qobject_cast<const DCPPresetManager*>(presetManager());
    if (!dcp || !manager)
        return;
    UserLookFolder::removeFiles(manager->userDcpFolder(), dcp->filename(), {});
}

BrowseRenderer* DCPGraphicsWidget::createRenderer()
{
    return new DCPRenderer(MediaCache::instance(), this);
}
