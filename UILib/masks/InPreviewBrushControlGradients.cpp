// Gradient regions in the brush mask: the regions control draws and drags
// them over the preview, and every region is mirrored into the layer's
// stroke list as a radial or planar stroke, found again by its identifier.
#include "InPreviewBrushControl.h"
#include "ContextGrabber.h"

#include "ConstraintChooserWidget.h"
#include "DrawingTool.h"
#include "FourCharCode.h"
#include "IconToolButton.h"
#include "InPreviewRegionsControl.h"
#include "IntSliderControl.h"
#include "Picklist.h"
#include "PlanarRegion.h"
#include "RadialRegion.h"

#include <QIcon>
#include <QAction>
#include <QActionGroup>
#include <QCheckBox>
#include <QGraphicsSceneMouseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {

const int kStrokes = fourCharCode("BRst");

using Identity = InPreviewRegionsControl;

// Strokes of these three kinds have a live region in the regions control; other kinds are skipped
// when strokes and regions are matched.
bool isRegionKind(int kind)
{
    return kind == Stroke::RadialKind || kind == Stroke::PlanarKind || kind == Stroke::HalfPlanarKind;
}

// The static initialiser runs at its first call and never again, so the function can be called
// freely before a region is put in a variant.
void registerRegionTypes()
{
    static const bool registered = [] {
        qRegisterMetaType<RadialRegion>("RadialRegion");
        qRegisterMetaType<PlanarRegion>("PlanarRegion");
        return true;
    }();
    Q_UNUSED(registered);
}

// A copy of a region in a variant, as its own kind.
QVariant regionValue(const SingleRegion& region)
{
    registerRegionTypes();
    if (region.regionType() == Stroke::RadialKind)
        return QVariant::fromValue(static_cast<const RadialRegion&>(region));
    // Planar and half planar regions share one class, so whatever is not radial is copied as a
    // PlanarRegion. The casts rely on the region type alone, which means a region must carry the
    // kind of its real class.
    return QVariant::fromValue(static_cast<const PlanarRegion&>(region));
}

// Regions read back from a variant; a value that is none gives a default.
RadialRegion radialOf(const QVariant& value)
{
    if (value.canConvert<RadialRegion>())
        return value.value<RadialRegion>();
    return RadialRegion();
}

// A half planar region is read back here too; its type, kept in the copy, tells it from a planar
// one.
PlanarRegion planarOf(const QVariant& value)
{
    if (value.canConvert<PlanarRegion>())
        return value.value<PlanarRegion>();
    return PlanarRegion();
}

// The tolerance is a millionth of the larger coordinate, but not less than a millionth. So 0.5 and
// 0.5000005 count as equal, and so do 1000 and 1000.0005, while 0.5 and 0.50001 differ. Rounding
// in the conversion of a centre thus doesn't pass for an edit.
bool sameCentre(const QPointF& a, const QPointF& b)
{
    const auto close = [](double x, double y) {
        return std::abs(x - y) <= 1e-6 * std::max({ 1.0, std::abs(x), std::abs(y) });
    };
    return close(a.x(), b.x()) && close(a.y(), b.y());
}

// Decides whether a region has changed since its last copy. Apart from the centre the values must
// match exactly. Planar regions are compared through this base as well. A new property that should
// reach the stored mask has to be added here, or a change to it alone is taken for no change and
// never stored.
bool sameRegion(const RadialRegion& a, const RadialRegion& b)
{
    return sameCentre(a.center(), b.center()) && a.radiusX == b.radiusX && a.radiusY == b.radiusY
        && a.angle == b.angle && a.feather == b.feather && a.isErasing() == b.isErasing() && a.opacity == b.opacity
        && a.podIndex() == b.podIndex() && a.regionNumber == b.regionNumber && a.type() == b.type();
}

} // namespace

// The regions control comes first because the handlers and the final call below use it. It starts
// disabled and hidden.
QWidget* InPreviewBrushControl::buildGradientPanel()
{
    registerRegionTypes();
    regions = new InPreviewRegionsControl(1400, Qt::white, nullptr, fourCharCode("BKpm"), fourCharCode("BKpp"),
                                          fourCharCode("BKpd"));
    previewItems << regions;
    regions->setDimWhenUnfocused(false);
    // The hook is looked up at every call, so it may be set or replaced after the panel is built.
    // Without a hook there is no guard.
    regions->setClickGuard([this] { return hooks.clickGuardActive && hooks.clickGuardActive(); });
    regions->setZValue(11);
    regions->QGraphicsItem::setEnabled(false);
    regions->QGraphicsItem::setVisible(false);
    connect(regions, &ParameterControl::ValueChanged, this, &InPreviewBrushControl::onRegionValueChanged);
    connect(regions, &InPreviewRegionsControl::AddUndoStep, this, &InPreviewBrushControl::onRegionAddUndoStep);
    connect(regions, &InPreviewRegionsControl::unhandledMousePress, this,
            &InPreviewBrushControl::gradientMousePressEvent);
    connect(regions, &InPreviewRegionsControl::unhandledMouseMove, this, &InPreviewBrushControl::gradientMouseMoveEvent);
    connect(regions, &InPreviewRegionsControl::unhandledMouseRelease, this,
            &InPreviewBrushControl::gradientMouseReleaseEvent);
    connect(&regions->regionList(), &MultipleRegions::activeRegionChanged, this,
            &InPreviewBrushControl::onActiveRegionChanged);
    connect(&regions->regionList(), &MultipleRegions::activeRegionClicked, this, [this] {
        // The clicked region's settings are in the Draw Mask section.
        if (drawMaskDisclosure && !drawMaskDisclosure->isChecked())
            drawMaskDisclosure->click();
        // Triggered only when unchecked, so that a click on a region opens the panel but doesn't
        // toggle one that is already open.
        if (!gradientSubPanel->isChecked())
            gradientSubPanel->trigger();
    });

    gradientsPanel = new QWidget(this);
    gradientsPanel->setObjectName(QStringLiteral("gradientsPanel"));
    auto* layout = new QVBoxLayout(gradientsPanel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);

    auto* typeRow = new QHBoxLayout;
    typeRow->addWidget(new QLabel(tr("Gradient:"), gradientsPanel));
    typeRow->addSpacing(4);
    gradientTypeGroup = new QActionGroup(this);
    gradientTypeGroup->setExclusive(true);
    // The type numbers are the region kinds: they are compared with a region's type and passed on
    // when a region is added. The texts are only marked for translation here and translated in the
    // loop.
    const struct
    {
        const char* text;
        int type;
        const char* name;
        const char* picture;
    } types[] = {
        { QT_TR_NOOP("Radial"), 1, "radialSwitcherButton", "radial_tool" },
        { QT_TR_NOOP("Planar"), 2, "planarSwitcherButton", "planar_tool" },
        { QT_TR_NOOP("Half Planar"), 3, "halfPlanarSwitcherButton", "half_planar_tool" },
    };
    for (const auto& row : types) {
        auto* action = new QAction(tr(row.text), this);
        action->setCheckable(true);
        action->setChecked(row.type == 1);
        action->setProperty("type", row.type);
        QIcon icon;
        icon.addFile(QStringLiteral("res:%1-normal.png").arg(QLatin1String(row.picture)), QSize(), QIcon::Normal,
                     QIcon::Off);
        icon.addFile(QStringLiteral("res:%1-active.png").arg(QLatin1String(row.picture)), QSize(), QIcon::Active,
                     QIcon::Off);
        action->setIcon(icon);
        gradientTypeGroup->addAction(action);
        auto* button = new QToolButton(gradientsPanel);
        button->setObjectName(QLatin1String(row.name));
        button->setDefaultAction(action);
        button->setIconSize(QSize(20, 20));
        button->setFixedSize(24, 24);
        button->setProperty("FilterButton", true);
        typeRow->addWidget(button);
    }
    typeRow->addStretch(1);
    layout->addLayout(typeRow);

    collapseGradient = new QAction(tr("Collapse"), this);
    collapseGradient->setToolTip(tr("Collapse the active gradient"));
    collapseGradient->setEnabled(false);
    connect(collapseGradient, &QAction::triggered, this, &InPreviewBrushControl::onCollapseGradient);
    // Answers a choice made by the user. Checking an action from code, as onActiveRegionChanged
    // does, doesn't emit the group's triggered signal and so doesn't collapse the region just made
    // active.
    connect(gradientTypeGroup, &QActionGroup::triggered, this, [this](QAction* action) {
        const int type = action->property("type").toInt();
        // The palette's tools are numbered one higher than the region types: radial 1 becomes tool
        // 2, planar 3 and half planar 4.
        if (type >= 1 && type <= 3)
            palette->setTool(DrawingTool::DrawingToolType(type + 1));
        // The active gradient keeps its own type; the choice is for the next one drawn.
        if (collapseGradient->isEnabled())
            collapseGradient->trigger();
    });
    deleteGradient = new QAction(this);
    deleteGradient->setToolTip(tr("Delete the active gradient"));
    deleteGradient->setEnabled(false);
    connect(deleteGradient, &QAction::triggered, this,
            [this] { regions->performRegionAction(InPreviewRegionsControl::DeleteActive, false, true, 0); });

    auto* activeRow = new QHBoxLayout;
    activeRow->setSpacing(0);
    activeRow->addWidget(new QLabel(tr("Active:"), gradientsPanel));
    gradientPicklist = new Picklist(gradientsPanel);
    gradientPicklist->setObjectName(QStringLiteral("activeGradientPicklist"));
    gradientMenu = new QMenu(gradientPicklist);
    gradientPicklist->setMenu(gradientMenu);
    activeGradientGroup = new QActionGroup(this);
    connect(gradientMenu, &QMenu::aboutToShow, this, &InPreviewBrushControl::onGradientMenuAboutToShow);
    connect(activeGradientGroup, &QActionGroup::triggered, this, &InPreviewBrushControl::onGradientGroupTriggered);
    activeRow->addWidget(gradientPicklist);
    activeRow->addStretch(1);
    auto* collapseButton = new QToolButton(gradientsPanel);
    collapseButton->setDefaultAction(collapseGradient);
    collapseButton->setObjectName(QStringLiteral("collapseGradientButton"));
    activeRow->addWidget(collapseButton);
    QToolButton* deleteButton = makeIconToolButton(gradientsPanel, QStringLiteral("deleteGradientButton"),
                                                   QStringLiteral("trash-icon"), deleteGradient->toolTip());
    // The action takes over the button's icon before it becomes the default action, because
    // setDefaultAction gives the button the action's icon and would replace the one just loaded.
    deleteGradient->setIcon(deleteButton->icon());
    deleteButton->setDefaultAction(deleteGradient);
    deleteButton->setToolButtonStyle(Qt::ToolButtonIconOnly);
    activeRow->addWidget(deleteButton);
    layout->addLayout(activeRow);

    regionOptions = new QWidget(gradientsPanel);
    auto* options = new QVBoxLayout(regionOptions);
    options->setContentsMargins(12, 0, 0, 0);
    options->setSpacing(0);
    eraseRegion = new QCheckBox(tr("Erase"), regionOptions);
    eraseRegion->setObjectName(QStringLiteral("invertActiveRegionCheckBox"));
    connect(eraseRegion, &QCheckBox::clicked, this, &InPreviewBrushControl::onEraseRegionClicked);
    options->addWidget(eraseRegion);
    regionOpacity = new IntSliderControl(0, tr("Opacity"), tr("Decrease or increase opacity of active region"), 0, 100,
                                         fontMetrics().horizontalAdvance(tr("Opacity")) + 6);
    regionOpacity->setObjectName(QStringLiteral("regionOpacity"));
    regionOpacity->setParent(regionOptions);
    regionOpacity->setFallbackDefault(100);
    regionOpacity->showValue(100);
    connect(regionOpacity, &SliderControl::mouseWentDown, this,
            &InPreviewBrushControl::onRegionOpacitySliderMousePressed);
    connect(regionOpacity, &SliderControl::mouseWasReleased, this,
            &InPreviewBrushControl::onRegionOpacitySliderMouseReleased);
    connect(regionOpacity, &ParameterControl::ValueChanged, this,
            &InPreviewBrushControl::onRegionOpacitySliderChanged);
    options->addWidget(regionOpacity);
    layout->addWidget(regionOptions);
    gradientsPanel->hide();
    // Puts the finished panel in its state without an active region. It touches the picklist, the
    // options, both actions and the slider, so it has to follow their creation.
    onActiveRegionChanged(-1);
    return gradientsPanel;
}

// The variant holds a copy of the list, so a change to strokes reaches the layer only through this
// call. The handlers below make it before they announce the change.
void InPreviewBrushControl::storeStrokes()
{
    params.setValue(params.currentLayerIndex(), kStrokes, QVariant::fromValue(strokes));
}

// Brings the stroke list in line with the live regions after any change in the regions control.
// The first loop updates strokes of known regions and adds strokes for new ones; the second
// removes strokes whose region is gone. regionStrokes links the two by identifier and keeps, for
// each region, the stroke's index and the last copy stored.
void InPreviewBrushControl::onRegionValueChanged(int, QVariant)
{
    MultipleRegions& list = regions->regionList();
    QSet<QUuid> seen;
    for (int i = 0; i < list.count(); ++i) {
        SingleRegion& live = *list.region(i);
        const int kind = live.regionType();
        const QUuid identifier = Identity::regionIdentifier(live);
        // A null identifier marks a region that has no stroke yet. It is never looked up and goes
        // on to the part that adds one.
        auto entry = identifier.isNull() ? regionStrokes.end() : regionStrokes.find(identifier);
        if (entry != regionStrokes.end()) {
            seen.insert(identifier);
            // A planar region is viewed through its radial base here, so that one comparison
            // serves all three kinds.
            const bool planar = kind != Stroke::RadialKind;
            const RadialRegion& liveRadial = static_cast<const RadialRegion&>(live);
            const bool same = planar ? sameRegion(planarOf(entry->lastValue), liveRadial)
                                     : sameRegion(radialOf(entry->lastValue), liveRadial);
            // The signal doesn't say which region changed, so each is compared with its last copy.
            // Unchanged ones cause no write and no announcement.
            if (same)
                continue;
            entry->lastValue = regionValue(live);
            // Replaced in its place, so the indexes kept for the other regions stay right.
            strokes.replaceStroke(entry->strokeIndex, live);
            storeStrokes();
            emitStrokes(false);
            continue;
        }
        if (!isRegionKind(kind))
            continue;
        const QUuid fresh = QUuid::createUuid();
        // Set on the live region itself, so that the next call finds it again and doesn't add a
        // second stroke.
        Identity::setRegionIdentifier(live, fresh);
        seen.insert(fresh);
        // The index is read before the stroke is added: with three strokes in the list the new one
        // gets index 3, the place it then takes at the end.
        regionStrokes.insert(fresh, { strokes.count(), regionValue(live) });
        strokes.addStroke(live);
        storeStrokes();
        emitStrokes(true, kind == Stroke::RadialKind ? QStringLiteral("Added Radial Region")
                                                     : QStringLiteral("Added Planar Region"));
    }
    // The keys are copied because the loop removes entries from the map.
    const QList<QUuid> keys = regionStrokes.keys();
    for (const QUuid& identifier : keys) {
        if (seen.contains(identifier))
            continue;
        const int index = regionStrokes.value(identifier).strokeIndex;
        // The index is read first and the entry dropped before the stroke goes, so that
        // removeRegionStroke shifts only the entries that remain.
        regionStrokes.remove(identifier);
        removeRegionStroke(index);
        storeStrokes();
        emitStrokes(true, tr("Region Deleted"));
    }
    // While the control reloads, the regions come and go without the user's doing, so the flag
    // keeps its value.
    if (!reloading)
        regionActive = list.activeRegionIndex >= 0 && list.activeRegionIndex < list.count();
}

// Removing a stroke moves the later ones up by one, and the indexes kept for the regions have to
// follow. With regions at 1 and 4, removing stroke 3 leaves the first at 1 and moves the second to
// 3. Skipping this would let a later edit overwrite another stroke. An index outside the list is
// ignored.
void InPreviewBrushControl::removeRegionStroke(int index)
{
    if (index < 0 || index >= strokes.count())
        return;
    strokes.removeStroke(index);
    for (auto it = regionStrokes.begin(); it != regionStrokes.end(); ++it)
        if (it->strokeIndex > index)
            --it->strokeIndex;
}

void InPreviewBrushControl::onRegionAddUndoStep(QVariant description)
{
    emit AddUndoStep(description);
}

// Takes a press the regions control didn't handle itself and starts a gradient of the checked type
// there. The region is entered in the stroke list at once, and the release that follows completes
// the step.
void InPreviewBrushControl::gradientMousePressEvent(QGraphicsSceneMouseEvent* event)
{
    QAction* checked = gradientTypeGroup->checkedAction();
    if (!checked || !event)
        return;
    const int kind = checked->property("type").toInt();
    gradientPressPos = event->pos();
    // An untouched layer covers the whole image: the region alone is the mask.
    if (strokes.isEmpty() && strokes.isInverted())
        strokes.setInverted(false);
    MultipleRegions& list = regions->regionList();
    SingleRegionPtr region = list.addRegion(kind, false, currentConstraintId());
    if (!region)
        return;
    // Moved to the pressed point before it is copied, so that the stroke and the stored copy both
    // have the right centre.
    region->setCenterFromImagePoint(gradientPressPos, regions->imageRect());
    const QUuid identifier = QUuid::createUuid();
    // With its identifier and map entry in place, the region is already known to
    // onRegionValueChanged, which would otherwise add it as a second stroke.
    Identity::setRegionIdentifier(*region, identifier);
    regionStrokes.insert(identifier, { strokes.count(), regionValue(*region) });
    strokes.addStroke(*region);
    storeStrokes();
    // Announced without a step text; the release sends the one step for the whole gesture.
    emitStrokes(false);
    regions->invalidateShape();
}

void InPreviewBrushControl::gradientMouseMoveEvent(QGraphicsSceneMouseEvent*)
{
    // A new region takes its default size; its handles reshape it.
}

void InPreviewBrushControl::gradientMouseReleaseEvent(QGraphicsSceneMouseEvent*)
{
    gradientPressPos = QPointF();
    emitStrokes(true, tr("Region;;Added"));
}

// Sets the panel to the region that became active. An index outside the list, such as -1, means
// none: the options are hidden, both actions disabled and the controls set back to not erasing and
// 100 percent.
void InPreviewBrushControl::onActiveRegionChanged(int activeRegion)
{
    MultipleRegions& list = regions->regionList();
    gradientPicklist->setEnabled(list.count() > 0);
    if (activeRegion < 0 || activeRegion >= list.count()) {
        regionOptions->hide();
        collapseGradient->setEnabled(false);
        gradientPicklist->setFixedText(tr("None"));
        deleteGradient->setEnabled(false);
        eraseRegion->setChecked(false);
        regionOpacity->showValue(100);
        arrowsGrabber->release();
        // A reload may pass through a state with no active region; that must not count as the
        // user's having left the region.
        if (!reloading)
            regionActive = false;
        return;
    }
    const SingleRegion& region = *list.region(activeRegion);
    regionOptions->show();
    collapseGradient->setEnabled(true);
    // Delete and the arrows now act on the region.
    if (isActive()) {
        // The keys are taken only while the control is active, so a region selected in the
        // background doesn't claim them.
        deleteGrabber->grab();
        arrowsGrabber->grab();
    }
    gradientPicklist->setFixedText(region.displayName());
    deleteGradient->setEnabled(true);
    eraseRegion->setChecked(region.isErasing());
    // Opacity is kept as a fraction and shown in percent, so 0.5 reads 50. It is rounded, as plain
    // truncation could show one percent too little.
    regionOpacity->showValue(std::lround(region.opacity * 100.0f));
    for (QAction* action : gradientTypeGroup->actions())
        if (action->property("type").toInt() == region.regionType())
            action->setChecked(true);
    if (!reloading) {
        regionActive = true;
        // The region's colour constraint becomes the active one, but only if its id is still in
        // the list; otherwise the present choice stays, so that activeConstraint doesn't point at
        // a missing constraint.
        if (strokes.colorConstraints().ids().contains(region.podIndex()))
            activeConstraint = region.podIndex();
        refreshConstraintControls();
    }
}

// Filled anew at each opening. The entries keep positions in the region list, which hold only
// until a region is added or removed.
void InPreviewBrushControl::onGradientMenuAboutToShow()
{
    gradientMenu->clear();
    for (QAction* action : activeGradientGroup->actions())
        activeGradientGroup->removeAction(action);
    MultipleRegions& list = regions->regionList();
    for (int i = 0; i < list.count(); ++i) {
        QAction* action = gradientMenu->addAction(list.region(i)->displayName());
        action->setProperty("index", i);
        action->setCheckable(true);
        action->setChecked(i == list.activeRegionIndex);
        activeGradientGroup->addAction(action);
    }
}

void InPreviewBrushControl::onGradientGroupTriggered(QAction* action)
{
    // A null action becomes -1 and is turned away by the same range check as a stale position.
    const int index = action ? action->property("index").toInt() : -1;
    MultipleRegions& list = regions->regionList();
    if (index < 0 || index >= list.count())
        return;
    list.setActiveRegion(index, true);
    regions->invalidateShape();
}

void InPreviewBrushControl::onCollapseGradient()
{
    // The change is announced while the old shape still stands and the shape is invalidated after
    // the region is deselected. clearRegions and rebuildRegions keep the same order around their
    // changes.
    regions->announceGeometryChange();
    regions->regionList().deselect();
    regions->invalidateShape();
}

// When the mask is a single gradient, erasing it and inverting the mask may come to the same
// thing. If the region's erase flag equals the mask's inversion, say both off, the whole mask is
// inverted instead. If they differ, or there are several strokes, only the active region is
// inverted. For a single stroke of another kind the flag is the opposite of the inversion, so the
// two never match.
void InPreviewBrushControl::onEraseRegionClicked()
{
    const QList<Stroke*>& all = strokes.strokes();
    if (all.size() == 1) {
        const Stroke* only = all.first();
        const bool flag = isRegionKind(only->type()) ? only->isErasing() : !strokes.isInverted();
        if (flag == strokes.isInverted()) {
            invertMask->trigger();
            // Returns here so that the region isn't inverted on top of the mask.
            return;
        }
    }
    regions->performRegionAction(InPreviewRegionsControl::InvertActive, false, true, 0);
}

// The flag keeps the changes made during the drag from each adding an undo step.
void InPreviewBrushControl::onRegionOpacitySliderMousePressed()
{
    regionOpacityDragging = true;
    regions->beginOpacityDrag();
}

void InPreviewBrushControl::onRegionOpacitySliderMouseReleased()
{
    // The flag is cleared only afterwards, so a slider change that came out of this call would
    // still count as part of the drag.
    regions->endOpacityDrag();
    regionOpacityDragging = false;
}

void InPreviewBrushControl::onRegionOpacitySliderChanged(int, QVariant value)
{
    MultipleRegions& list = regions->regionList();
    if (list.activeRegionIndex < 0 || list.activeRegionIndex >= list.count())
        return;
    // The slider's percent becomes a fraction, so 45 is passed as 0.45.
    regions->setActiveRegionOpacity(float(value.toDouble() / 100.0));
    // A change without a drag, such as one from the keyboard, is complete in itself and gets its
    // own undo step.
    if (!regionOpacityDragging)
        emit AddUndoStep(tr("%1;;%2").arg(tr("Region Opacity"), tr("Changed")));
}

// An empty, inverted layer is first turned to not inverted, as with a press on the preview, so the
// inversion passed on is then false. No stroke is added here: a region that has no identifier gets
// its stroke in onRegionValueChanged.
void InPreviewBrushControl::onAddRadial()
{
    if (strokes.isEmpty() && strokes.isInverted())
        strokes.setInverted(false);
    regions->RadialButtonClicked(strokes.isInverted(), false, currentConstraintId());
}

// Prepares the layer as onAddRadial does; the inversion has to be read after that step, not
// before.
void InPreviewBrushControl::onAddPlanar()
{
    if (strokes.isEmpty() && strokes.isInverted())
        strokes.setInverted(false);
    regions->PlanarButtonClicked(strokes.isInverted(), false, currentConstraintId());
}

// The new region goes under the current colour constraint, as the other two kinds do.
void InPreviewBrushControl::onAddHalfPlanar()
{
    if (strokes.isEmpty() && strokes.isInverted())
        strokes.setInverted(false);
    regions->HalfPlanarButtonClicked(strokes.isInverted(), false, currentConstraintId());
}

// Empties the live regions and their links but leaves the stroke list as it is. The links go
// first: if emptying the list set off onRegionValueChanged, it would find no entries left and
// delete no strokes. Before the panel is built there is only the map to clear.
void InPreviewBrushControl::clearRegions()
{
    regionStrokes.clear();
    if (regions) {
        regions->announceGeometryChange();
        regions->regionList().clear();
        regions->invalidateShape();
    }
}

// Works the other way round from onRegionValueChanged: the stroke list is taken as given and the
// live regions are made from it. Every region gets a new identifier, so identifiers from before
// the call are no longer valid.
void InPreviewBrushControl::rebuildRegions()
{
    if (!regions)
        return;
    MultipleRegions& list = regions->regionList();
    // Remembered as a position, since clearing the list loses the choice and the identifiers
    // change.
    const int active = list.activeRegionIndex;
    regions->announceGeometryChange();
    list.clear();
    regionStrokes.clear();
    const QList<Stroke*>& all = strokes.strokes();
    // The loop index counts all strokes, not just regions. For brush, radial, brush, planar the
    // links hold 1 and 3, while the live regions are numbered 0 and 1.
    for (int i = 0; i < all.size(); ++i) {
        const int kind = all.at(i)->type();
        if (!isRegionKind(kind))
            continue;
        const QUuid identifier = QUuid::createUuid();
        if (kind == Stroke::RadialKind) {
            // The identifier is set on a copy, so the stroke in the list isn't touched.
            RadialRegion region = *static_cast<const RadialRegion*>(all.at(i));
            Identity::setRegionIdentifier(region, identifier);
            // The link holds the same values as the live region, so the next onRegionValueChanged
            // sees no difference and announces nothing for it.
            regionStrokes.insert(identifier, { i, regionValue(region) });
            list.appendRegion(region);
        } else {
            // Half planar strokes come this way too, as they share the planar class.
            PlanarRegion region = *static_cast<const PlanarRegion*>(all.at(i));
            Identity::setRegionIdentifier(region, identifier);
            regionStrokes.insert(identifier, { i, regionValue(region) });
            list.appendRegion(region);
        }
    }
    // Appending made each new region active in turn; the one chosen before stays.
    list.deselect();
    // If fewer regions came back, the old position may not exist: with position 2 and two regions
    // left, none is made active and the panel is reset.
    if (active >= 0 && active < list.count())
        list.setActiveRegion(active, false);
    else
        onActiveRegionChanged(-1);
    regions->invalidateShape();
}
