/*
 * Edits the defringe settings: an on/off list, four sliders and one row per fringe colour, all
 * stored as JSON text under one parameter key. An edit changes working_, goes out through
 * emitSettings() and is then named as an undo step. Rows and sliders are not refreshed by the edit
 * itself; that happens when the value comes back through SetValueWithKey(), which reloads working_
 * and calls updateControls(). While collapsed the control keeps only the text and leaves parsing
 * until it is expanded.
 */
#include "DefringeParameterControl.h"

#include "DefringePresetManager.h"
#include "DefringeColorPresetManager.h"
#include "DefringeSettingsWidget.h"
#include "DoubleSliderControl.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "LensDefringe.h"
#include "PanelPresetMenu.h"
#include "PicklistWidget.h"
#include "PreviewHuePicker.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const int DefringeKey = fourCharCode("DFfr");

} // namespace

// Widgets made here without a parent come to belong to this control once their layouts are nested
// in the outer one.
DefringeParameterControl::DefringeParameterControl(EditWindowServices* window, QWidget* parent)
    : ParameterControl(parent), window_(window)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->setSpacing(0);
    top->addWidget(new QLabel(tr("Defringe:")));
    enabled_ = new PicklistWidget;
    enabled_->setObjectName(QStringLiteral("enabledPicklist"));
    // The bool stored with each item is what counts: the edit handler reads it and
    // updateControls() finds the item by it, so the translated labels play no part.
    enabled_->addItem(tr("Off"), false);
    enabled_->addItem(tr("On"), true);
    top->addWidget(enabled_);
    top->addStretch();
    presets_ = new PanelPresetMenu(QStringLiteral("presetButton"), QStringLiteral("defringePresetsMenu"), this);
    top->addWidget(presets_->gearButton());
    layout->addLayout(top);
    connect(enabled_, &PicklistWidget::currentIndexEdited, this, [this] {
        const bool on = enabled_->currentData().toBool();
        working_.setEnabled(on);
        emitSettings();
        undo(on ? tr("Enabled") : tr("Disabled"));
    });

    layout->addSpacing(4);
    const LensDefringe ranges;
    const int labelWidth =
        window_ ? window_->sliderLabelWidth({ tr("Saturation"), tr("Size"), tr("Radial Weight") }) : -1;
    // The row order is fixed: updateControls() fills sliders_[0] to sliders_[3] as saturation,
    // size, radial weight and sensitivity. The setter and getter pointers let one handler serve
    // all four rows.
    const struct
    {
        const char* name;
        const char* label;
        const char* toolTip;
        double minimum, maximum, fallback, small, normal, large;
        const char* change;
        void (DefringeSettings::*set)(double);
        double (DefringeSettings::*get)() const;
    } rows[4] = {
        { "saturationSlider", QT_TR_NOOP("Saturation"),
          QT_TR_NOOP("Adjust how saturated the fringe color must be before it is removed"), ranges.saturationMin,
          ranges.saturationMax, ranges.saturationDefault, 0.01, 0.05, 0.25, QT_TR_NOOP("Saturation Changed"),
          &DefringeSettings::setSaturation, &DefringeSettings::saturation },
        { "sizeSlider", QT_TR_NOOP("Size"), QT_TR_NOOP("Controls how far from the edges will be covered"),
          ranges.sizeMin, ranges.sizeMax, ranges.sizeDefault, 0.01, 0.1, 0.5, QT_TR_NOOP("Size Changed"),
          &DefringeSettings::setSize, &DefringeSettings::size },
        { "radialWeightSlider", QT_TR_NOOP("Radial Weight"),
          QT_TR_NOOP("Weights the strength of the effect away from the center of the image"),
          ranges.radialWeightMin, ranges.radialWeightMax, ranges.radialWeightDefault, 0.01, 0.05, 0.25,
          QT_TR_NOOP("Radial Weight Changed"), &DefringeSettings::setRadialWeight, &DefringeSettings::radialWeight },
        { "sensitivitySlider", QT_TR_NOOP("Sensitivity"), QT_TR_NOOP("Sensitivity when detecting edges"),
          ranges.sensitivityMin, ranges.sensitivityMax, ranges.sensitivityDefault, 0.01, 0.05, 0.25,
          QT_TR_NOOP("Sensitivity Changed"), &DefringeSettings::setSensitivity, &DefringeSettings::sensitivity },
    };
    for (int i = 0; i < 4; ++i) {
        const auto& row = rows[i];
        // The sliders share key 0 because their values never leave under keys of their own; the
        // handler ignores the key and writes into working_.
        auto* slider = new DoubleSliderControl(0, tr(row.label), tr(row.toolTip), labelWidth, 2, row.minimum,
                                               row.maximum, 1);
        slider->setObjectName(QLatin1String(row.name));
        slider->setStepSizes(row.small, row.normal, row.large);
        slider->showValue(row.fallback);
        sliders_[i] = slider;
        layout->addWidget(slider);
        const auto set = row.set;
        const auto get = row.get;
        const double fallback = row.fallback;
        connect(slider, &ParameterControl::ValueChanged, this, [this, set, get, fallback](int, const QVariant& value) {
            // For example, a default of 0.1f widens to about 0.1000000015 while the slider reports
            // 0.1. The gap is far below 1e-6, so the stored default is used and working_ can still
            // equal defaults_. The smallest step, 0.01, is much too large to be swallowed.
            double number = value.toDouble();
            // The defaults are single precision: a slider back at the shown
            // default is the default, so the value reads as unchanged.
            if (std::abs(number - fallback) < 1e-6)
                number = fallback;
            if (number == (working_.*get)())
                return;
            (working_.*set)(number);
            emitSettings();
        });
        const QString change = tr(row.change);
        connect(slider, &SliderControl::AddUndoStep, this, [this, change] { undo(change); });
    }

    layout->addSpacing(4);
    information_ = new QLabel(tr("Defringing all colors"));
    information_->setProperty("Information", true);
    information_->setContentsMargins(0, 11, 0, 0);
    layout->addWidget(information_);
    // Starts empty; updateControls() appends the colour rows here in the same order as in rows_.
    rowsLayout_ = new QVBoxLayout;
    rowsLayout_->setContentsMargins(0, 8, 0, 0);
    rowsLayout_->setSpacing(4);
    layout->addLayout(rowsLayout_);
    auto* addRow = new QHBoxLayout;
    addRow->setContentsMargins(0, 0, 0, 0);
    addRow->setSpacing(4);
    add_ = new QToolButton;
    add_->setObjectName(QStringLiteral("addButton"));
    add_->setText(tr("Add a custom color..."));
    add_->setToolTip(tr("Add another color to defringe"));
    addRow->addWidget(add_);
    addRow->addStretch();
    layout->addLayout(addRow);
    layout->addStretch();
    // No entry is made yet. The flag alone makes updateControls() show one extra row, and an entry
    // follows once that row reports a colour. The button is disabled while the flag is set, so
    // there is one pending row at most.
    connect(add_, &QToolButton::clicked, this, [this] {
        working_.setTemporaryEntry(true);
        emitSettings();
        undo(tr("Color Added"));
    });
    // Must come last, as it fills the list, sliders, label and button created above and makes the
    // first rows.
    updateControls();
}

QVector<int> DefringeParameterControl::GetParameterKeys() const
{
    return { DefringeKey };
}

void DefringeParameterControl::setPresetContext(MediaItemsModel* model, QObject* presetEditor,
                                                DefringePresetManager* manager, DefringeColorPresetManager* colorPresets)
{
    // The control may have been expanded before the models arrived, so the menu is told the
    // current state again.
    if (presets_->setModels(model, presetEditor, manager))
        presets_->onExpandedChanged(expanded_);
    // The first non-null manager is kept and later ones are ignored. Existing rows get it here,
    // rows made afterwards get it in updateControls().
    if (colorPresets && !colorPresets_) {
        colorPresets_ = colorPresets;
        for (const QPointer<DefringeSettingsWidget>& row : rows_)
            if (row)
                row->setColorPresets(colorPresets);
    }
}

void DefringeParameterControl::setHuePicker(PreviewHuePicker* picker)
{
    huePicker_ = picker;
    // Rows are made with the picker they will use.
    for (QPointer<DefringeSettingsWidget>& row : rows_)
        if (row) {
            rowsLayout_->removeWidget(row);
            row->deleteLater();
        }
    // With the list empty, updateControls() builds every row anew, and rowOf() no longer accepts
    // the old rows still waiting for deletion.
    rows_.clear();
    updateControls();
}

void DefringeParameterControl::setExpanded(bool expanded)
{
    if (expanded == expanded_)
        return;
    // Set before load(), which reads it: expanding parses the stored text, collapsing puts
    // working_ back to the defaults while valueText_ keeps the settings.
    expanded_ = expanded;
    presets_->onExpandedChanged(expanded);
    load();
    if (expanded_)
        updateControls();
}

void DefringeParameterControl::SetValueWithKey(int key, QVariant value)
{
    if (key != DefringeKey)
        return;
    // Kept even while collapsed, since setExpanded() loads from this text later.
    valueText_ = value.toString();
    load();
    if (expanded_)
        updateControls();
}

void DefringeParameterControl::load()
{
    // Unparsable text keeps the previous working copy, as the settings do.
    if (!valueText_.isEmpty() && expanded_)
        working_.fromJson(valueText_);
    else
        working_ = defaults_;
}

// Sends the whole working copy after each edit. Settings equal to the defaults go out as an empty
// string, which load() turns back into the defaults.
void DefringeParameterControl::emitSettings()
{
    emit ValueChanged(DefringeKey, working_ == defaults_ ? QString() : working_.toJson());
}

// Joins the control's name and the change with two semicolons, as in "Defringe;;Color Added".
void DefringeParameterControl::undo(const QString& change)
{
    emit AddUndoStep(QStringLiteral("%1;;%2").arg(tr("Defringe"), change));
}

QList<DefringeSettingsWidget*> DefringeParameterControl::rows() const
{
    QList<DefringeSettingsWidget*> shown;
    for (const QPointer<DefringeSettingsWidget>& row : rows_)
        if (row)
            shown << row;
    return shown;
}

// Returns the row that sent the current signal, or null if it has left rows_. Dropped rows live on
// until the event loop deletes them, and their entry index may no longer fit working_.
DefringeSettingsWidget* DefringeParameterControl::rowOf(QObject* sender) const
{
    auto* row = qobject_cast<DefringeSettingsWidget*>(sender);
    return row && rows_.contains(row) ? row : nullptr;
}

// Signals named preview change the value without an undo step, and those named commit add the step
// without a value. Dragging a shift from 0 through 3 to 5 can thus send several values but leave
// one step.
void DefringeParameterControl::connectRow(DefringeSettingsWidget* row)
{
    connect(row, &DefringeSettingsWidget::remove, this, [this] {
        DefringeSettingsWidget* row = rowOf(sender());
        if (!row)
            return;
        // The pending row has no entry behind it, so only its flag is cleared.
        if (row->entryIndex() == -1)
            working_.setTemporaryEntry(false);
        else
            working_.removeEntry(row->entryIndex());
        emitSettings();
        undo(tr("Color Removed"));
    });
    connect(row, &DefringeSettingsWidget::add, this, &DefringeParameterControl::onAddEntry);
    // A saved or removed hue is no edit: a notice only.
    connect(row, &DefringeSettingsWidget::hueSaved, this, [this] {
        if (EditWindowServices* services = window_)
            services->showUIActionNotification(tr("Hue saved"), 2000);
    });
    connect(row, &DefringeSettingsWidget::hueRemoved, this, [this] {
        if (EditWindowServices* services = window_)
            services->showUIActionNotification(tr("Hue removed"), 2000);
    });
    connect(row, &DefringeSettingsWidget::hueSelected, this, [this](double hue, double shift, double range) {
        DefringeSettingsWidget* row = rowOf(sender());
        if (!row)
            return;
        // A row without an entry gets one: that is the one step.
        if (row->entryIndex() == -1) {
            onAddEntry(hue, shift, range, false);
            return;
        }
        const int index = row->entryIndex();
        // The comparison uses what the settings hold before and after, not the arguments, so a
        // selection that leaves the entry as it was sends no value and adds no step, whatever the
        // setters do with their input.
        const double before[3] = { working_.hue(index), working_.hueShift(index), working_.hueRange(index) };
        working_.setHue(index, hue);
        working_.setHueShift(index, shift);
        working_.setHueRange(index, range);
        if (before[0] == working_.hue(index) && before[1] == working_.hueShift(index)
            && before[2] == working_.hueRange(index))
            return;
        emitSettings();
        undo(tr("Hue Selected"));
    });
    connect(row, &DefringeSettingsWidget::previewHueShift, this, [this](double shift) {
        if (DefringeSettingsWidget* row = rowOf(sender()))
            if (row->entryIndex() != -1) {
                working_.setHueShift(row->entryIndex(), shift);
                emitSettings();
            }
    });
    connect(row, &DefringeSettingsWidget::commitHueShift, this, [this] { undo(tr("Hue Shift Changed")); });
    connect(row, &DefringeSettingsWidget::previewHueRange, this, [this](double range) {
        if (DefringeSettingsWidget* row = rowOf(sender()))
            if (row->entryIndex() != -1) {
                working_.setHueRange(row->entryIndex(), range);
                emitSettings();
            }
    });
    connect(row, &DefringeSettingsWidget::commitHueRange, this, [this] { undo(tr("Hue Range Changed")); });
    connect(row, &DefringeSettingsWidget::isActiveChanged, this, [this](bool active) {
        DefringeSettingsWidget* row = rowOf(sender());
        if (!row)
            return;
        working_.setEntryActive(row->entryIndex(), active);
        emitSettings();
        emit AddUndoStep(QStringLiteral("%1;;%2 %3").arg(tr("Defringe"), tr("Hue"),
                                                         active ? tr("Activated") : tr("Deactivated")));
    });
}

// Appends an entry with the given hue, shift and range. At kMaxEntries the request is dropped with
// no value sent and no undo step.
void DefringeParameterControl::onAddEntry(double hue, double hueShift, double hueRange, bool isStandard)
{
    if (working_.numEntries() >= DefringeSettings::kMaxEntries)
        return;
    working_.addEntry();
    // The new entry is taken to be the last: with two entries before the call, the count becomes 3
    // and the index 2.
    const int index = working_.numEntries() - 1;
    working_.setStandard(index, isStandard);
    working_.setHue(index, hue);
    working_.setHueShift(index, hueShift);
    working_.setHueRange(index, hueRange);
    // A custom entry takes the place of the pending row. The number of rows stays the same, one
    // custom more and one pending less, so the row that was being filled in becomes the entry's
    // row.
    if (!isStandard && working_.isTemporaryEntry())
        working_.setTemporaryEntry(false);
    emitSettings();
    undo(tr("Color Added"));
}

// Copies working_ into the widgets. The standard colours come first, then the custom entries, then
// the pending row if there is one.
void DefringeParameterControl::updateControls()
{
    const LensDefringe standard;
    const int count = working_.numEntries();
    // Holds, for each standard colour, the index of its entry or -1. If entry 0 is custom and
    // entry 1 is the second standard colour, the list starts -1, 1 and custom becomes just 0.
    QList<int> standardEntry;
    QVector<bool> used(count, false);
    for (int i = 0; i < LensDefringe::kStandardColors; ++i) {
        int found = -1;
        // The hue must match exactly, with the float widened to double as it is when the row is
        // filled below. An entry serves one standard colour only; a standard entry that matches
        // none, or repeats one already matched, is listed among the custom rows.
        for (int j = 0; j < count && found < 0; ++j)
            if (!used[j] && working_.isStandard(j) && working_.hue(j) == double(standard.standardHue[i]))
                found = j;
        if (found >= 0)
            used[found] = true;
        standardEntry << found;
    }
    QList<int> custom;
    for (int j = 0; j < count; ++j)
        if (!used[j])
            custom << j;

    const bool on = working_.isEnabled();
    enabled_->setCurrentIndex(enabled_->findData(on));
    for (int i = 0; i < 4; ++i)
        sliders_[i]->setEnabled(on);
    sliders_[0]->showValue(working_.saturation());
    sliders_[1]->showValue(working_.size());
    sliders_[2]->showValue(working_.radialWeight());
    sliders_[3]->showValue(working_.sensitivity());
    // Entries that exist but are all inactive count as none here.
    information_->setVisible(on && working_.numActiveEntries() == 0);

    const bool temporary = working_.isTemporaryEntry();
    // Two custom entries and a pending row, for instance, need kStandardColors + 3 rows.
    const int wanted = LensDefringe::kStandardColors + custom.size() + (temporary ? 1 : 0);
    // A surplus row may be the one whose signal brought us here: it goes
    // once control is back in the event loop.
    while (rows_.size() > wanted) {
        QPointer<DefringeSettingsWidget> row = rows_.takeLast();
        if (row) {
            row->hide();
            rowsLayout_->removeWidget(row);
            row->deleteLater();
        }
    }
    while (rows_.size() < wanted) {
        auto* row = new DefringeSettingsWidget(huePicker_);
        row->setColorPresets(colorPresets_);
        connectRow(row);
        rowsLayout_->addWidget(row);
        rows_.append(row);
    }
    // Rows are reused by position, and one that was pending may now show an entry, so each pass
    // sets every property again.
    for (int i = 0; i < rows_.size(); ++i) {
        DefringeSettingsWidget* row = rows_.at(i);
        row->setEnabled(on);
        if (i < LensDefringe::kStandardColors) {
            const int j = standardEntry.at(i);
            row->setStandard(true, standard.standardColorNames.value(i), i);
            row->setActive(true);
            row->setEntryIndex(j);
            // A standard colour without an entry shows its built-in hue and range with no shift.
            row->setHue(j < 0 ? double(standard.standardHue[i]) : working_.hue(j));
            row->setHueShift(j < 0 ? 0 : working_.hueShift(j));
            row->setHueRange(j < 0 ? double(standard.standardHueRange[i]) : working_.hueRange(j));
            continue;
        }
        row->setStandard(false, QString(), -1);
        const int k = i - LensDefringe::kStandardColors;
        // Only the pending row gets here, as the row count was matched to wanted above. With one
        // custom entry, k = 0 is that entry and k = 1 the pending row.
        if (k >= custom.size()) {
            row->setEntryIndex(-1);
            row->setActive(true);
            row->setHue(-1);
            row->setHueShift(0);
            row->setHueRange(10);
            continue;
        }
        const int e = custom.at(k);
        row->setEntryIndex(e);
        row->setActive(working_.isEntryActive(e));
        row->setHue(working_.hue(e));
        row->setHueShift(working_.hueShift(e));
        row->setHueRange(working_.hueRange(e));
    }
    add_->setEnabled(on && !temporary);
}
