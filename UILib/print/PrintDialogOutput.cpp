// The print dialog's watermark menu and output sharpening controls, and
// what they give the renders.
#include "PrintDialog.h"

#include "AdjustablePrintPreviewWidget.h"
#include "DoubleSliderControl.h"
#include "OutputSharpen.h"
#include "Picklist.h"
#include "PicklistWidget.h"
#include "RenderManager.h"
#include "WatermarkPreset.h"
#include "WatermarkPresetManager.h"

#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>

namespace {

// A type without an entry gives 0, which the callers take as "no recommended radius" and test for
// with > 0.
float defaultRadius(int mediaType)
{
    return OutputSharpen::defaultRadiusByMediaType().value(mediaType, 0.0f);
}

} // namespace

// Needs controlsHolder_ to exist already. The row helpers take row by reference and move it on, so
// the order of the calls is the order on screen. Values are set before the signals are connected,
// so filling the form starts no render.
void PrintDialog::buildOutputRows(QGridLayout* grid, int& row)
{
    watermarkPicklist_ = new Picklist(controlsHolder_);
    watermarkPicklist_->setObjectName(QStringLiteral("watermarkPicklist"));
    watermarkPicklist_->setFlat(true);
    watermarkPicklist_->setAutoDefault(false);
    QSizePolicy watermarkPolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
    watermarkPolicy.setHorizontalStretch(1);
    watermarkPicklist_->setSizePolicy(watermarkPolicy);
    watermarkMenu_ = new QMenu(watermarkPicklist_);
    watermarkMenu_->setObjectName(QStringLiteral("watermarkMenu"));
    watermarkGroup_ = new QActionGroup(watermarkPicklist_);
    watermarkGroup_->setExclusive(true);
    // This action and the edit action belong to the dialog, not to the menu, so they outlive the
    // clear() in rebuildWatermarkMenu and can be added again.
    noWatermark_ = new QAction(tr("No Watermark"), this);
    noWatermark_->setCheckable(true);
    noWatermark_->setChecked(true);
    // A null id stands for no watermark, so it matches selectedWatermark_ while nothing is chosen.
    noWatermark_->setData(QVariant::fromValue(QUuid()));
    editWatermarks_ = new QAction(tr("Edit Watermarks..."), this);
    connect(editWatermarks_, &QAction::triggered, this, &PrintDialog::editWatermarks);
    // The edit action stays out of the group: it has its own connection, and triggering it does
    // not count as choosing a watermark.
    connect(watermarkGroup_, &QActionGroup::triggered, this, &PrintDialog::onWatermarkActionGroupTriggered);
    watermarkPicklist_->setMenu(watermarkMenu_);
    watermarkPicklist_->setFlexibleWidth(true);
    addGridRow(grid, row, tr("Watermark"),
               rowControls(controlsHolder_, "watermarkControls", watermarkPicklist_, Spacer::After),
               tr("Select a Watermark preset to apply to each image (create or edit watermarks using Edit "
                  "Watermarks\u2026)"),
               false, "label_5");
    addGridGap(grid, row);
    // Comes after the menu, the group and both fixed actions are made, as it uses all of them.
    // While no manager is set, the menu offers no presets and the edit action is disabled.
    rebuildWatermarkMenu();

    sharpening_ = new QCheckBox(tr("Output Sharpening"), controlsHolder_);
    sharpening_->setObjectName(QStringLiteral("printSharpeningCheckBox"));
    sharpening_->setToolTip(tr("Apply image sharpening to counteract the natural ink spread that comes with printing "
                               "to physical paper"));
    addGridSpan(grid, row, sharpening_);
    sharpeningAmount_ = picklist(controlsHolder_, "printSharpeningAmountPicklist");
    // The item data is the sharpening level itself. It starts at 1 because renderParams uses level
    // 0 for sharpening that is off.
    for (int amount = 1; amount <= 3; ++amount)
        sharpeningAmount_->addItem(OutputSharpen::amountName(amount), amount);
    mediaType_ = picklist(controlsHolder_, "printSharpeningMediaTypePicklist");
    // Type 3 is the entry that a radius moved by hand selects.
    for (int type = 0; type <= 3; ++type)
        mediaType_->addItem(OutputSharpen::mediaTypeName(type), type);
    mediaType_->setCurrentIndex(mediaType_->findData(OutputSharpen::defaultMediaType()));
    const QString radiusTip =
        tr("Controls size of details that are sharpened (lower values sharpen only fine details)");
    radius_ = new DoubleSliderControl(0, QString(), radiusTip, 0, 2, 0.5, 30, 1);
    radius_->setParent(controlsHolder_);
    radius_->setObjectName(QStringLiteral("printSharpeningRadius"));
    // A double-click gives the default paper's radius again.
    radius_->setCenteredStyleDisabled(true);
    radius_->SetValueWithKey(0, defaultRadius(OutputSharpen::defaultMediaType()));
    const QString labels[3] = { tr("Amount"), tr("Media Type"), tr("Radius") };
    const QString tips[3] = { tr("How aggressively sharpening is applied"),
                              tr("Apply a recommended Radius value for common paper types"), radiusTip };
    QWidget* fields[3] = { rowControls(controlsHolder_, "printSharpeningAmountControls", sharpeningAmount_, Spacer::After),
                           rowControls(controlsHolder_, "printSharpeningMediaTypeControls", mediaType_, Spacer::After),
                           rowControls(controlsHolder_, "printSharpeningRadiusControls", radius_, Spacer::None) };
    const char* labelNames[3] = { "printSharpeningAmountLabel", "printSharpeningMediaTypeLabel",
                                  "printSharpeningRadiusLabel" };
    // Both the label and the container of each row are collected, so the checkbox greys out the
    // whole row.
    for (int i = 0; i < 3; ++i)
        sharpeningRows_ << addGridRow(grid, row, labels[i], fields[i], tips[i], true, labelNames[i]) << fields[i];
    // toggled also comes when code changes the box, clicked just when the user does. The rows
    // therefore follow the state either way, while a change made by code asks for no render here.
    connect(sharpening_, &QCheckBox::toggled, this, &PrintDialog::onPrintSharpeningCheckBoxToggled);
    connect(sharpening_, &QCheckBox::clicked, this, &PrintDialog::refreshRenders);
    connect(sharpeningAmount_, &PicklistWidget::currentIndexEdited, this, &PrintDialog::refreshRenders);
    connect(mediaType_, &PicklistWidget::currentIndexEdited, this,
            &PrintDialog::onPrintSharpeningMediaTypeCurrentIndexEdited);
    connect(radius_, &ParameterControl::ValueChanged, this, &PrintDialog::onPrintSharpeningRadiusSliderChanged);
    connect(radius_, &SliderControl::resetRequested, this, &PrintDialog::onPrintSharpeningRadiusSliderReset);
    // The box starts unchecked and sends no toggled for that, so the rows are disabled by hand.
    onPrintSharpeningCheckBoxToggled(false);
}

// The manager is kept as a plain pointer and must stay alive as long as the dialog uses it. A null
// manager drops any chosen watermark; a null editor just disables the edit action.
void PrintDialog::setWatermarks(WatermarkPresetManager* watermarks, WatermarkEditor editor)
{
    watermarks_ = watermarks;
    watermarkEditor_ = std::move(editor);
    // A stored choice whose preset is gone is no choice.
    if (!selectedWatermark_.isNull() && (!watermarks_ || !watermarks_->findPreset(selectedWatermark_)))
        selectedWatermark_ = QUuid();
    rebuildWatermarkMenu();
    refreshRenders();
}

void PrintDialog::rebuildWatermarkMenu()
{
    // actions() returns a copy of the list, so taking actions out of the group does not disturb
    // the loop.
    for (QAction* action : watermarkGroup_->actions()) {
        watermarkGroup_->removeAction(action);
        if (action != noWatermark_)
            action->deleteLater();
    }
    watermarkMenu_->clear();
    watermarkMenu_->addAction(noWatermark_);
    watermarkMenu_->addSeparator();
    // The loop above took this action out of the group as well. Back in it, "No Watermark" and the
    // presets exclude each other.
    watermarkGroup_->addAction(noWatermark_);
    if (watermarks_) {
        // The presets are first listed in a temporary menu and then copied over, because the
        // temporary one dies with this block. The group is declared after its parent menu so that
        // it is destroyed first; the other way round, the menu would delete an object on the
        // stack.
        QMenu presets;
        QActionGroup scratch(&presets);
        watermarks_->addActionsTo(presets, &scratch, [](Preset*) { return false; });
        PresetManager::copyMenu(&presets, watermarkMenu_, watermarkGroup_);
    }
    watermarkMenu_->addSeparator();
    watermarkMenu_->addAction(editWatermarks_);
    editWatermarks_->setEnabled(watermarks_ && watermarkEditor_);
    // The chosen one shows checked and names the picklist.
    QAction* chosen = noWatermark_;
    // If no action carries the chosen id, "No Watermark" stays the checked one.
    for (QAction* action : watermarkGroup_->actions()) {
        if (action->data().toUuid() == selectedWatermark_)
            chosen = action;
    }
    // setChecked does not send the group's triggered signal, so this starts no render and does not
    // come back through onWatermarkActionGroupTriggered.
    chosen->setChecked(true);
    watermarkPicklist_->updateText();
}

void PrintDialog::onWatermarkActionGroupTriggered(QAction* action)
{
    selectedWatermark_ = action ? action->data().toUuid() : QUuid();
    watermarkPicklist_->updateText();
    refreshRenders();
}

void PrintDialog::editWatermarks()
{
    if (!watermarks_ || !watermarkEditor_)
        return;
    // The editor is passed just the images and a parent, so the choice reaches it and comes back
    // through the manager's selection.
    watermarks_->selectPreset(selectedWatermark_);
    QList<ImageMediaItemPtr> images;
    for (const PrintItem& item : qAsConst(items_))
        images << item.item;
    // Accepting with nothing selected means no watermark. After a cancel the former choice stays,
    // as long as its preset still exists.
    if (watermarkEditor_(images, this)) {
        Preset* selected = watermarks_->selectedPreset();
        selectedWatermark_ = selected ? selected->uuid() : QUuid();
    } else if (!watermarks_->findPreset(selectedWatermark_)) {
        // The chosen watermark was deleted in the editor.
        selectedWatermark_ = QUuid();
    }
    rebuildWatermarkMenu();
    // Needed even when the same preset stays chosen, since its items may have been edited.
    refreshRenders();
}

void PrintDialog::onPrintSharpeningCheckBoxToggled(bool checked)
{
    for (QWidget* widget : qAsConst(sharpeningRows_))
        widget->setEnabled(checked);
}

void PrintDialog::onPrintSharpeningMediaTypeCurrentIndexEdited()
{
    const float radius = defaultRadius(mediaType_->currentData().toInt());
    // Custom keeps the radius.
    if (radius > 0)
        radius_->SetValueWithKey(0, radius);
    refreshRenders();
}

void PrintDialog::onPrintSharpeningRadiusSliderChanged()
{
    {
        // With its signals blocked, the change of entry cannot set off the media type slot, which
        // would replace the radius the user is just setting.
        const QSignalBlocker blocker(mediaType_);
        mediaType_->setCurrentIndex(mediaType_->findData(3));
    }
    invalidateLayout(true);
}

void PrintDialog::onPrintSharpeningRadiusSliderReset()
{
    const int type = OutputSharpen::defaultMediaType();
    {
        const QSignalBlocker blocker(mediaType_);
        mediaType_->setCurrentIndex(mediaType_->findData(type));
    }
    // If the default type has no recommended radius, the slider goes to its minimum.
    radius_->SetValueWithKey(0, defaultRadius(type) > 0 ? defaultRadius(type) : radius_->minimum());
    invalidateLayout(true);
}

void PrintDialog::refreshRenders()
{
    invalidateLayout(false);
}

DisplayParams PrintDialog::renderParams(const ImageMediaItemPtr& item) const
{
    // Without a render manager the parameters start from their defaults.
    DisplayParams params = renderManager_ ? renderManager_->displayParams(item) : DisplayParams();
    if (!selectedWatermark_.isNull() && watermarks_) {
        // The cast gives null for a missing preset as well as for one of another kind; the
        // watermark items are then left as they are.
        if (auto* preset = qobject_cast<WatermarkPreset*>(watermarks_->findPreset(selectedWatermark_)))
            params.setWatermarkItems(preset->items());
    }
    // The preview's renders sharpen as the printer's do, so what is seen is
    // what prints.
    DisplayParams::OutputSharpening sharpening;
    // The level alone switches sharpening. With amount 2 and radius 1.2, a checked box gives level
    // 2 and an unchecked one level 0, with the radius filled in both times.
    sharpening.level = sharpening_->isChecked() ? sharpeningAmount_->currentData().toInt() : 0;
    sharpening.radius = float(radius_->currentValue());
    params.setOutputSharpening(sharpening);
    return params;
}
