/*
 * Runs the popover of saved hues for a custom fringe colour row. showPopover fills a fresh popover
 * with savedHuesContent and waits in exec; the slots behind the cells work during that time and
 * end it by emitting closePopover. A clicked cell reports its hue, shift and range through
 * hueSelected and leaves the row's own fields alone, while addHue and removeSavedHue change the
 * preset manager directly. The manager is held weakly, so the code tests it before using it.
 */
#include "DefringeSettingsWidget.h"

#include "ClickableColorWidget.h"
#include "DefringeColorPreset.h"
#include "DefringeColorPresetManager.h"
#include "DefringeSettings.h"
#include "DoubleSliderControl.h"
#include "LogToConsole.h"
#include "Popover.h"

#include "WindowUtils.h"

#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

constexpr int kCellsPerRow = 5;
constexpr int kReopenGuardMs = 500;

} // namespace

void DefringeSettingsWidget::setColorPresets(DefringeColorPresetManager* presets)
{
    colorPresets_ = presets;
    updateVisibility();
}

QWidget* DefringeSettingsWidget::savedHuesContent()
{
    // The content has no parent here, so the caller has to take it over, as showPopover does
    // through setWidget.
    auto* content = new QWidget;
    content->setObjectName(QStringLiteral("savedHues"));
    auto* outer = new QVBoxLayout(content);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* centring = new QHBoxLayout;
    centring->setContentsMargins(0, 0, 0, 0);
    centring->setSpacing(0);
    auto* inner = new QVBoxLayout;
    inner->setContentsMargins(0, 0, 0, 0);
    inner->setSpacing(0);
    centring->addStretch();
    centring->addLayout(inner);
    centring->addStretch();
    outer->addLayout(centring);
    inner->addWidget(new QLabel(tr("Hue presets:")));

    QList<DefringeColorPreset*> saved;
    // Presets of another type are skipped, so the cell numbers below count hue presets, not places
    // in the manager's list.
    if (colorPresets_)
        for (Preset* preset : colorPresets_->presets())
            if (auto* hue = qobject_cast<DefringeColorPreset*>(preset))
                saved.append(hue);
    const int count = saved.size();
    // The save button needs one cell more than the saved hues, rounded up to whole rows: 4 hues
    // share one row with it, 5 hues give (5 + 1 + 4) / 5 = 2 rows, and with no hues there is still
    // one row.
    const int rows = (count + 1 + kCellsPerRow - 1) / kCellsPerRow;
    for (int row = 0; row < rows; ++row) {
        auto* line = new QHBoxLayout;
        line->setContentsMargins(0, 0, 0, 0);
        line->setSpacing(0);
        for (int column = 0; column < kCellsPerRow; ++column) {
            const int j = row * kCellsPerRow + column;
            if (j < count) {
                const DefringeColorPreset* preset = saved.at(j);
                // The cell shows the hue with its shift applied, brought back into the circle: 350
                // + 20 becomes 10, and 5 - 10 becomes 355.
                double shown = preset->hue() + preset->hueShift();
                if (shown >= 360)
                    shown -= 360;
                else if (shown < 0)
                    shown += 360;
                auto* cell = new ClickableColorWidget(DefringeSettings::hueToColor(shown), nullptr);
                cell->setObjectName(QStringLiteral("savedHue%1").arg(j));
                cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
                // The cell carries its own copy of the values, so the slots need no preset pointer
                // that could go stale while the popover is open.
                cell->setProperty("hue", preset->hue());
                cell->setProperty("hueShift", preset->hueShift());
                cell->setProperty("hueRange", preset->hueRange());
                cell->setProperty("presetId", preset->uuid());
                cell->setContextMenuPolicy(Qt::CustomContextMenu);
                connect(cell, &ClickableColorWidget::clicked, this, &DefringeSettingsWidget::cellSelected);
                connect(cell, &QWidget::customContextMenuRequested, this,
                        &DefringeSettingsWidget::onCustomContextMenuRequested);
                line->addWidget(cell);
            } else if (j == count) {
                auto* save = new QToolButton;
                save->setObjectName(QStringLiteral("addButton"));
                save->setIcon(stateIcon(QStringLiteral("plus_normal"), QStringLiteral("plus_active"),
                                        QStringLiteral("plus_disabled")));
                save->setToolTip(tr("Save current hue (remove by right-clicking saved hues)"));
                save->setIconSize(QSize(18, 18));
                save->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
                save->setFixedHeight(22);
                save->setEnabled(hue_ != -1);
                connect(save, &QToolButton::clicked, this, &DefringeSettingsWidget::addHue);
                line->addWidget(save);
            } else {
                auto* empty = new QWidget;
                empty->setObjectName(QStringLiteral("emptyCell"));
                line->addWidget(empty);
            }
        }
        // Adding the line to a layout of the content also gives its cells their parent widget;
        // until then they have none.
        inner->addLayout(line);
    }
    return content;
}

void DefringeSettingsWidget::showPopover()
{
    if (popoverOpen_)
        return;
    if (!colorPresets_) {
        LogToConsole(QStringLiteral("DefringeSettingsWidget: no saved hues to show"));
        return;
    }
    popoverOpen_ = true;
    QPointer<DefringeSettingsWidget> self(this);
    QPointer<Popover> popover = new Popover;
    popover->setWidget(savedHuesContent());
    connect(this, &DefringeSettingsWidget::closePopover, popover.data(), &QWidget::close);
    const QRect anchor(builtIns_->mapToGlobal(QPoint(0, 0)), builtIns_->size());
    popover->exec(anchor, 0, 0);
    // The control may have rebuilt its rows while the popover ran.
    if (popover)
        popover->deleteLater();
    if (!self)
        return;
    // The button stays dead for another half second, so that the click which dismisses the popover
    // does not open it again at once.
    QTimer::singleShot(kReopenGuardMs, this, [this] { popoverOpen_ = false; });
}

void DefringeSettingsWidget::addHue()
{
    if (hue_ == -1 || !colorPresets_)
        return;
    colorPresets_->beginUpdate();
    if (auto* preset = qobject_cast<DefringeColorPreset*>(colorPresets_->createPreset(true))) {
        preset->setHue(hue_);
        preset->setHueShift(hueShift_->sliderValue());
        preset->setHueRange(hueRange_->sliderValue());
    }
    colorPresets_->endUpdate();
    emit closePopover();
    emit hueSaved();
}

void DefringeSettingsWidget::cellSelected()
{
    auto* cell = qobject_cast<ClickableColorWidget*>(sender());
    if (!cell)
        return;
    // The values are read before closePopover, since the cell belongs to the popover which that
    // signal closes.
    const double hue = cell->property("hue").toDouble();
    const double hueShift = cell->property("hueShift").toDouble();
    const double hueRange = cell->property("hueRange").toDouble();
    emit closePopover();
    emit hueSelected(hue, hueShift, hueRange);
}

void DefringeSettingsWidget::onCustomContextMenuRequested(const QPoint&)
{
    auto* cell = qobject_cast<ClickableColorWidget*>(sender());
    if (!cell)
        return;
    // The id is taken before the menu runs, because the cell and even the row may be gone when
    // exec returns. A menu closed without a choice gives null and removes nothing.
    const QUuid id(cell->property("presetId").toString());
    QPointer<DefringeSettingsWidget> self(this);
    QMenu menu;
    menu.setObjectName(QStringLiteral("savedHueMenu"));
    QAction* remove = menu.addAction(tr("Remove"));
    QAction* chosen = menu.exec(nearestPointOnAScreen(QCursor::pos()));
    if (!self || chosen != remove)
        return;
    removeSavedHue(id);
}

void DefringeSettingsWidget::removeSavedHue(const QUuid& id)
{
    Preset* preset = colorPresets_ ? colorPresets_->findPreset(id) : nullptr;
    if (!preset)
        return;
    colorPresets_->deletePreset(preset);
    // The open popover still has the deleted hue's cell, as its content is built once per opening,
    // so it is closed.
    emit hueRemoved();
    emit closePopover();
}
