/*
 * Runs a strip of three buttons for one colour range: a popover of ready-made and saved ranges, an
 * eyedropper, and an invert button whose click is passed on as a signal. Each swatch carries its
 * four values as dynamic properties, so cellSelected can read them from its sender and emit
 * rangeSelected. The category given to the constructor both filters the saved ranges and marks new
 * ones. Choosing, saving and removing a range each emit closePopover, to which the open popover is
 * connected.
 */
#include "ColorRangeTools.h"

#include "ClickableColorWidget.h"
#include "LCHPickerCoordinator.h"
#include "Popover.h"
#include "QuadHandleWidget.h"
#include "RangePreset.h"
#include "RangePresetManager.h"
#include "WindowUtils.h"

#include <QCursor>

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QMenu>
#include <QPointer>
#include <QTimer>
#include <QToolButton>
#include <QUuid>
#include <QVBoxLayout>

namespace {

QToolButton* stripButton(QWidget* parent, const char* name, const QString& toolTip, const QString& icon,
                         int size, int iconSize)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(toolTip);
    button->setFixedSize(size, size);
    button->setFocusPolicy(Qt::NoFocus);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(iconSize, iconSize));
    button->setAutoRaise(true);
    return button;
}

} // namespace

ColorRangeTools::ColorRangeTools(LCHPickerCoordinator* coordinator, int target, RangePresetManager* presetManager,
                                 const QString& popoverLabel, const QString& category, QWidget* parent)
    : QWidget(parent)
    , coordinator(coordinator)
    , target(target)
    , presetManager(presetManager)
    , label(popoverLabel)
    , rangeCategory(category)
{
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(4);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 10, 0);
    row->setSpacing(0);
    row->addStretch(1);
    outer->addLayout(row);

    presets = stripButton(this, "presetButton", tr("Range presets"), QStringLiteral(":/res/manage_preset.png"), 20, 16);
    QIcon presetIcon(QStringLiteral(":/res/manage_preset.png"));
    presetIcon.addFile(QStringLiteral(":/res/manage_preset_disabled.png"), QSize(), QIcon::Disabled);
    presetIcon.addFile(QStringLiteral(":/res/manage_preset_active.png"), QSize(), QIcon::Active);
    // Replaces the single picture set by stripButton, so the disabled and active states get their
    // own.
    presets->setIcon(presetIcon);
    presets->setPopupMode(QToolButton::InstantPopup);
    presets->setProperty("MenuIndicator", false);
    picker = stripButton(this, "pickerButton",
                         tr("Select a point in the preview window to specify the color to mask;\nhold \"shift\" to "
                            "select mutiple values to average"),
                         QStringLiteral(":/res/eyedropper-white-normal.png"), 24, 20);
    invert = stripButton(this, "invertButton", tr("Invert range"), QStringLiteral(":/res/split_vertical_AB_24_normal.png"),
                         20, 16);
    for (QToolButton* button : { presets, picker, invert })
        row->addWidget(button);
    connect(presets, &QToolButton::clicked, this, &ColorRangeTools::showPopover);
    connect(picker, &QToolButton::clicked, this, &ColorRangeTools::onPickerClicked);
    connect(invert, &QToolButton::clicked, this, &ColorRangeTools::invertRange);
}

ColorRangeTools::~ColorRangeTools() = default;

// In ObjectBoundingMode 0 and 1 stand for the edges of the shape being filled, so the same brush
// runs its full gradient across a swatch of whatever width.
QBrush ColorRangeTools::across(const QColor& from, const QColor& to)
{
    QLinearGradient gradient(0, 0, 1, 0);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, from);
    gradient.setColorAt(1, to);
    return QBrush(gradient);
}

// Writes the values in the fixed order left feather, left, right, right feather, so an index means
// the same handle to each caller. Null handles give four zeros.
void ColorRangeTools::handleValues(const QuadHandleWidget* handles, double values[4])
{
    const QuadValues::Handle order[4] = { QuadValues::LeftFeather, QuadValues::Left, QuadValues::Right,
                                          QuadValues::RightFeather };
    for (int i = 0; i < 4; ++i)
        values[i] = handles ? handles->value(order[i]) : 0;
}

void ColorRangeTools::onPickerClicked()
{
    if (coordinator)
        coordinator->startPicking(target);
}

ClickableColorWidget* ColorRangeTools::swatch(const Range& range, QWidget* parent)
{
    auto* cell = new ClickableColorWidget(range.colour, parent);
    cell->setBrush(range.brush);
    const QStringList names = valueNames();
    for (int i = 0; i < 4; ++i)
        cell->setProperty(names.at(i).toLatin1().constData(), range.values[i]);
    connect(cell, &ClickableColorWidget::clicked, this, &ColorRangeTools::cellSelected);
    return cell;
}

// Made anew each time the popover opens, so ranges saved or removed in between show up without any
// refreshing. The widget has no parent when returned; showPopover hands it to the popover.
QWidget* ColorRangeTools::buildPopoverContent()
{
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(new QLabel(label, content));
    auto* centred = new QHBoxLayout;
    centred->setContentsMargins(0, 0, 0, 0);
    centred->addStretch(1);
    auto* rows = new QVBoxLayout;
    rows->setSpacing(0);
    for (const QList<Range>& ranges : readyMadeRanges()) {
        auto* row = new QHBoxLayout;
        row->setSpacing(0);
        for (const Range& range : ranges)
            row->addWidget(swatch(range, content));
        rows->addLayout(row);
    }
    centred->addLayout(rows);
    centred->addStretch(1);
    layout->addLayout(centred);
    auto* line = new QFrame(content);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("HorizontalDivider", true);
    layout->addWidget(line);

    // Saved ranges five to a row, then the button that saves the current one.
    auto* saved = new QGridLayout;
    saved->setSpacing(0);
    const QList<Preset*> stored = presetManager ? presetManager->presetsInCategory(rangeCategory) : QList<Preset*>();
    int k = 0;
    for (Preset* preset : stored) {
        const auto* range = dynamic_cast<const RangePreset*>(preset);
        // A preset of another type is passed over before k is raised, so it leaves no hole in the
        // grid.
        if (!range)
            continue;
        const double values[4] = { range->value(0), range->value(1), range->value(2), range->value(3) };
        ClickableColorWidget* cell = swatch(savedRange(values), content);
        cell->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
        // The cell carries the id, not the pointer, and the preset is looked up again once a
        // removal is chosen. Ready-made swatches get neither id nor context menu.
        cell->setProperty("presetId", preset->uuid());
        cell->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(cell, &QWidget::customContextMenuRequested, this, &ColorRangeTools::onCustomContextMenuRequested);
        // Five to a row: the eighth saved range has k = 7 and lands in row 1, column 2.
        saved->addWidget(cell, k / 5, k % 5);
        ++k;
    }
    auto* add = new QToolButton(content);
    add->setObjectName(QStringLiteral("addButton"));
    add->setToolTip(tr("Save current range (remove by right-clicking saved ranges)"));
    QIcon plus;
    plus.addFile(QStringLiteral(":/res/plus_normal.png"), QSize(), QIcon::Normal);
    plus.addFile(QStringLiteral(":/res/plus_active.png"), QSize(), QIcon::Active);
    plus.addFile(QStringLiteral(":/res/plus_disabled.png"), QSize(), QIcon::Disabled);
    add->setIcon(plus);
    add->setText(QStringLiteral("+"));
    // Without its pictures (a build without resources) the sign shows.
    add->setToolButtonStyle(plus.availableSizes().isEmpty() ? Qt::ToolButtonTextOnly : Qt::ToolButtonIconOnly);
    add->setIconSize(QSize(18, 18));
    add->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    add->setFixedHeight(22);
    add->setEnabled(presetManager != nullptr);
    connect(add, &QToolButton::clicked, this, &ColorRangeTools::addRange);
    saved->addWidget(add, k / 5, k % 5);
    // Fills up the add button's row to five cells. With seven ranges the button sits at 7 and
    // fillers go to 8 and 9; with four it sits at 4, and the loop ends at once.
    for (int filler = k + 1; filler % 5 != 0; ++filler)
        saved->addWidget(new QWidget(content), filler / 5, filler % 5);
    layout->addLayout(saved);
    return content;
}

void ColorRangeTools::showPopover()
{
    if (popoverOpen)
        return;
    popoverOpen = true;
    // Either object may be destroyed while exec is running, so both are watched: deleting through
    // an emptied guard does nothing, and a vanished strip ends the method before popoverOpen is
    // touched.
    QPointer<ColorRangeTools> self(this);
    auto* popover = new Popover;
    QPointer<Popover> guard(popover);
    popover->setWidget(buildPopoverContent());
    connect(this, &ColorRangeTools::closePopover, popover, &QWidget::close);
    popover->exec(QRect(presets->mapToGlobal(QPoint(0, 0)), presets->size()), 0, 0);
    delete guard.data();
    if (!self)
        return;
    // The click that closed the popover on the button must not reopen it.
    QTimer::singleShot(500, this, [this] { popoverOpen = false; });
}

void ColorRangeTools::cellSelected()
{
    auto* cell = qobject_cast<ClickableColorWidget*>(sender());
    if (!cell)
        return;
    const QStringList names = valueNames();
    double v[4];
    for (int i = 0; i < 4; ++i)
        v[i] = cell->property(names.at(i).toLatin1().constData()).toDouble();
    emit rangeSelected(v[0], v[1], v[2], v[3]);
    emit closePopover();
}

void ColorRangeTools::addRange()
{
    if (!presetManager)
        return;
    // Creation and filling lie inside one update, and endUpdate is reached also when no
    // RangePreset came back, so the pair stays balanced. In that case neither signal below is
    // emitted.
    presetManager->beginUpdate();
    auto* range = dynamic_cast<RangePreset*>(presetManager->createPreset(true));
    if (range) {
        // buildPopoverContent lists the stored ranges by this category; without it the new one
        // would be missing there.
        range->setPresetCategory(rangeCategory);
        double values[4];
        currentValues(values);
        for (int i = 0; i < 4; ++i)
            range->setValue(i, values[i]);
    }
    presetManager->endUpdate();
    if (!range)
        return;
    emit closePopover();
    emit rangeSaved();
}

void ColorRangeTools::onCustomContextMenuRequested(const QPoint&)
{
    auto* cell = qobject_cast<ClickableColorWidget*>(sender());
    if (!cell || !presetManager)
        return;
    // Read from the cell before the menu runs its event loop. The preset is looked up afterwards,
    // and a null result ends the method with nothing deleted and no signal sent.
    const QUuid id(cell->property("presetId").toString());
    QMenu menu;
    QAction* remove = menu.addAction(tr("Remove"));
    // Dismissing the menu makes exec return null, which differs from remove and so leaves the
    // range alone.
    if (menu.exec(nearestPointOnAScreen(QCursor::pos())) != remove)
        return;
    Preset* preset = presetManager->findPreset(id);
    if (!preset)
        return;
    presetManager->deletePreset(preset);
    emit rangeRemoved();
    emit closePopover();
}
