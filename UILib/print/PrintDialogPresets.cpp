/*
 * Captures the dialog's print setup into a preset and applies a preset back to it. The setup is
 * spread over the printer, the layout lengths and the controls; currentSettings gathers it and
 * applySettings writes it back. Applying leaves the crops, the dependent controls and the layout
 * alone, so loadFromPreset brings those up to date afterwards.
 */
#include "PrintDialog.h"

#include "AdjustablePrintPreviewWidget.h"
#include "DoubleSliderControl.h"
#include "LogToConsole.h"
#include "PicklistWidget.h"
#include "PrintPreset.h"
#include "PrintSettings.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QJsonObject>
#include <QPrinterInfo>
#include <QSignalBlocker>

#include <algorithm>

// The row and the manager are each taken once; later calls leave them as they are. The row can be
// placed without a manager, and becomes a child of controlsHolder_.
void PrintDialog::setPresets(PrintPresetManager* manager, QWidget* presetRow)
{
    if (presetRow && !presetRow_) {
        presetRow_ = presetRow;
        presetRow_->setObjectName(QStringLiteral("presetControls"));
        // Above the layout controls, with a line under it.
        auto* grid = qobject_cast<QGridLayout*>(controlsHolder_->layout());
        presetRow_->setParent(controlsHolder_);
        // Takes grid rows 0 and 1 across both columns, the second for the line, so the layout
        // controls must start below them.
        grid->addWidget(presetRow_, 0, 0, 1, 2);
        auto* line = new QFrame(controlsHolder_);
        line->setFrameShape(QFrame::HLine);
        line->setFrameShadow(QFrame::Sunken);
        line->setProperty("HorizontalDivider", true);
        grid->addWidget(line, 1, 0, 1, 2);
    }
    // presets_ turns null when its manager is destroyed, and a new one can be set then.
    if (!manager || presets_)
        return;
    presets_ = manager;
    // A selection naming settings other than the restored ones is not what
    // the dialog shows.
    if (!restoredSetup_.isEmpty()) {
        // Compared as JSON because the restored setup is held in that form; one differing value is
        // enough to clear the selection.
        if (auto* selected = qobject_cast<PrintPreset*>(manager->selectedPreset())) {
            QJsonObject settings;
            selected->settings().toJson(settings);
            if (settings != restoredSetup_)
                manager->clearSelection();
        }
    }
    // A second dialog leaves the first one's functions in place.
    if (manager->hasHandlers())
        return;
    // Both functions hold this, so they must not be called once the dialog is gone. The flag set
    // next records that the manager's functions are this dialog's.
    manager->setHandlers([this](PrintPreset& preset) { saveToPreset(preset); },
                         [this](const PrintPreset& preset) { loadFromPreset(preset); });
    presetHandlersOwned_ = true;
}

void PrintDialog::saveToPreset(PrintPreset& preset) const
{
    preset.setSettings(currentSettings());
}

void PrintDialog::loadFromPreset(const PrintPreset& preset)
{
    applySettings(preset.settings());
    // Shaped after the new rows, columns and repeat setting are in, and before setAll, so that the
    // crop reaches the cells of the new grid.
    crops_.shape(items_.size(), lengths_.rows(), lengths_.columns(), repeatPerPage_->isChecked());
    // A preset's crop is the one of every cell.
    crops_.setAll(cropSlider_->currentValue());
    // applySettings changes lengths_ but not the margin, spacing and cell size controls, which are
    // brought in line here.
    showLengths();
    // applySettings blocks the signals of the zoom list and the sharpening box, so the slots that
    // show or enable their dependent controls are called directly.
    onZoomCurrentIndexChanged(zoomPicklist_->currentIndex());
    onPrintSharpeningCheckBoxToggled(sharpening_->isChecked());
    if (!selectedWatermark_.isNull() && !watermarks_) {
        LogToConsole(QStringLiteral("PrintDialog: the preset's watermark is not available here"));
        selectedWatermark_ = QUuid();
    }
    rebuildWatermarkMenu();
    invalidateLayout(false);
}

// The lengths are stored as numbers in the dialog's current unit, which is why the unit goes along
// with them.
PrintSettings PrintDialog::currentSettings() const
{
    PrintSettings current;
    current.setPrinterName(printer_.printerName());
    current.setPaperSource(int(printer_.paperSource()));
    current.setUnit(int(unit_));
    current.setPageSize(printer_.pageLayout().pageSize());
    current.setOrientation(int(printer_.pageLayout().orientation()));
    current.setMarginLeft(lengths_.margin(PrintLayoutLengths::Left));
    current.setMarginRight(lengths_.margin(PrintLayoutLengths::Right));
    current.setMarginTop(lengths_.margin(PrintLayoutLengths::Top));
    current.setMarginBottom(lengths_.margin(PrintLayoutLengths::Bottom));
    current.setRows(lengths_.rows());
    current.setColumns(lengths_.columns());
    current.setSpacingRows(lengths_.rowSpacing());
    current.setSpacingColumns(lengths_.columnSpacing());
    current.setKeepSquare(lengths_.keepSquare());
    current.setZoom(zoomPicklist_->currentData().toInt());
    // This is the slider's value; crops dragged in single cells are not part of the settings.
    current.setFillAdjust(cropSlider_->currentValue());
    current.setMatchOrientation(matchOrientation_->isChecked());
    current.setRepeatPerPage(repeatPerPage_->isChecked());
    current.setDpi(dpiPicklist_->currentData().toInt());
    current.setWatermarkPreset(selectedWatermark_);
    current.setSharpeningEnable(sharpening_->isChecked());
    current.setSharpeningAmount(sharpeningAmount_->currentData().toInt());
    current.setSharpeningMediaType(mediaType_->currentData().toInt());
    current.setSharpeningRadius(radius_->currentValue());
    return current;
}

void PrintDialog::applySettings(const PrintSettings& stored)
{
    // The controls are set as a whole; the caller refreshes the layout once.
    const QSignalBlocker blockMatch(matchOrientation_);
    const QSignalBlocker blockRepeat(repeatPerPage_);
    const QSignalBlocker blockZoom(zoomPicklist_);
    const QSignalBlocker blockSharpening(sharpening_);
    // Another computer's printer is not picked when it is not here: the
    // printer of the dialog's opening stays then.
    QString printer = stored.printerName();
    if (printer.isEmpty() || QPrinterInfo::printerInfo(printer).isNull())
        printer = openingPrinter_;
    // An empty name here means that no printer was known at opening either, and the current one
    // stays.
    if (!printer.isEmpty() && printer != printer_.printerName())
        printer_.setPrinterName(printer);
    // A negative paper source counts as not set and gives the one from the dialog's opening.
    printer_.setPaperSource(QPrinter::PaperSource(stored.paperSource() >= 0 ? stored.paperSource() : openingPaperSource_));
    const int unitIndex = unitPicklist_->findData(stored.unit());
    // A unit that is not in the list changes neither the list nor unit_, so the two stay in step.
    if (unitIndex >= 0) {
        unitPicklist_->setCurrentIndex(unitIndex);
        unit_ = QPageLayout::Unit(stored.unit());
    }
    printer_.setPageSize(stored.pageSize());
    // Held to the two orientations, 0 for portrait and 1 for landscape: a stored 5 becomes 1 and a
    // -3 becomes 0.
    printer_.setPageOrientation(QPageLayout::Orientation(qBound(0, stored.orientation(), 1)));
    // Started afresh once unit, paper and orientation are set, as the page size it is built on
    // depends on them.
    lengths_ = PrintLayoutLengths(pageInUnits().size());
    // At least one row and one column are kept: a stored 0 becomes 1.
    lengths_.editRows(qBound(1, stored.rows(), PrintLayoutLengths::MaximumCount));
    lengths_.editColumns(qBound(1, stored.columns(), PrintLayoutLengths::MaximumCount));
    lengths_.setMargins(stored.marginLeft(), stored.marginRight(), stored.marginTop(), stored.marginBottom());
    lengths_.editRowSpacing(stored.spacingRows());
    lengths_.editColumnSpacing(stored.spacingColumns());
    lengths_.setKeepSquare(stored.keepSquare());
    const int zoomIndex = zoomPicklist_->findData(stored.zoom());
    if (zoomIndex >= 0)
        zoomPicklist_->setCurrentIndex(zoomIndex);
    // A stored 1.7 becomes 1.0. The crops themselves are not changed here; loadFromPreset hands
    // them the slider's value.
    cropSlider_->setValueQuietly(qBound(-1.0, stored.fillAdjust(), 1.0));
    matchOrientation_->setChecked(stored.matchOrientation());
    repeatPerPage_->setChecked(stored.repeatPerPage());
    // Taken over unchecked, as the manager may not be set yet; setWatermarks drops an id it cannot
    // find.
    selectedWatermark_ = stored.watermarkPreset();
    sharpening_->setChecked(stored.sharpeningEnable());
    const int amountIndex = sharpeningAmount_->findData(stored.sharpeningAmount());
    if (amountIndex >= 0)
        sharpeningAmount_->setCurrentIndex(amountIndex);
    const int mediaIndex = mediaType_->findData(stored.sharpeningMediaType());
    if (mediaIndex >= 0)
        mediaType_->setCurrentIndex(mediaIndex);
    radius_->SetValueWithKey(0, std::clamp(double(stored.sharpeningRadius()), radius_->minimum(), radius_->maximum()));
    // Filled again after the printer may have changed, so the stored resolution is looked up in
    // the new list. One that is not listed does not reach the printer.
    populateDpiPicklist();
    const int dpiIndex = dpiPicklist_->findData(stored.dpi());
    if (dpiIndex >= 0) {
        dpiPicklist_->setCurrentIndex(dpiIndex);
        printer_.setResolution(stored.dpi());
    }
}
