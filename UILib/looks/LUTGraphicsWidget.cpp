/*
 * Adapts the generic preset grid to LUTs: it edits details through a dialog, removes a LUT's files
 * and supplies the LUT renderer. Presets arrive as the base type, so both actions check the real
 * type first and do nothing for another kind.
 */
#include "LUTGraphicsWidget.h"

#include "LUTRenderer.h"
#include "MediaCache.h"

#include "EditLUTDialog.h"
#include "LUTPreset.h"
#include "LUTPresetManager.h"
#include "UserLookFolder.h"

#include <QGraphicsScene>
#include <QGraphicsView>

LUTGraphicsWidget::LUTGraphicsWidget(QGraphicsItem* parent) : BrowseGraphicsWidget(parent)
{
}

bool LUTGraphicsWidget::editPreset(const Preset* preset, QString& name, QString& category, QString& description)
{
    const auto* lut = dynamic_cast<const LUTPreset*>(preset);
    if (!lut)
        return false;
    // The dialog's parent is the first view showing this item, or null when the item is in no
    // scene or the scene has no view.
    QWidget* view = scene() && !scene()->views().isEmpty() ? scene()->views().first() : nullptr;
    EditLUTDialog dialog(QStringLiteral("LUTEditor"), view);
    dialog.setPresetManager(presetManager(), true);
    dialog.setDefaultNewCategory(tr("My LUTs"));
    dialog.setPresetDetails(lut->presetName(), lut->presetCategory(), lut->presetDescription(), lut->colorSpace(),
                            lut->interpolationMethod());
    // Cancelling returns before any write, so the preset and the three output strings stay as they
    // were.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    // The preset changes at once; its manager saves it.
    auto* editable = const_cast<LUTPreset*>(lut);
    // Colour space and interpolation go straight into the preset, and only when changed; name,
    // category and description go back through the references for the caller to apply.
    if (dialog.colorSpace() != lut->colorSpace())
        editable->setColorSpace(dialog.colorSpace());
    if (dialog.interpolationMethod() != lut->interpolationMethod())
        editable->setInterpolationMethod(dialog.interpolationMethod());
    name = dialog.presetName();
    category = dialog.presetCategory();
    description = dialog.presetDescription();
    return true;
}

void LUTGraphicsWidget::removePresetFiles(const Preset* preset)
{
    const auto* lut = dynamic_cast<const LUTPreset*>(preset);
    const auto* manager = qobject_cast<const LUTPresetManager*>(presetManager());
    if (!lut || !manager)
        return;
    UserLookFolder::removeFiles(manager->userLutFolder(), lut->filename(), {QStringLiteral("bin")});
}

BrowseRenderer* LUTGraphicsWidget::createRenderer()
{
    return new LUTRenderer(MediaCache::instance(), this);
}
