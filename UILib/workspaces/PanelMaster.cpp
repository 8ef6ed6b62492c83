/*
 * Builds a panel dock with a top and a bottom group on each side of a window and decides which
 * registered panel sits in which group and in what order. Panels collect in a map and a default
 * order; deployment reads the stored lists, updates them, fills gaps from the defaults and hands
 * one cleaned layout to applyPanelOrder, the step that moves panels in bulk. Later layout changes
 * go through the same step, then are read back from the groups and saved. The rest reacts to
 * signals from the two splitters and docks, latching or widening the dock they came from. A side
 * lent to another window stays in the maps, so its groups can still be filled, but its visibility
 * is left alone.
 */
#include "PanelMaster.h"

#include "ControlPanel.h"
#include "Dock.h"
#include "DockResizer.h"
#include "LogToConsole.h"
#include "PanelDock.h"
#include "PanelGroup.h"
#include "PanelGroupSplitter.h"
#include "SharedSettings.h"
#include "WorkspacePresetManager.h"

#include <QTimer>

namespace {

const QString kScrollbarPosition = QStringLiteral("scrollbarPosition");
constexpr int kIntroductionInterval = 350;
constexpr int kIntroductionSteps = 7;

// The four corners plus DockNone, the hidden list. Code that asks whether a panel was stored at
// all has to include the hidden list, or a panel the user hid would count as unknown.
QList<int> storedLocations()
{
    return {DockTopLeft, DockTopRight, DockBottomRight, DockBottomLeft, DockNone};
}

// Inserts after the anchor, or at the front when the anchor is missing.
void insertAfter(QStringList& list, const QString& anchor, const QString& identifier)
{
    list.insert(list.indexOf(anchor) + 1, identifier);
}

} // namespace

// The order matters here: the object name is set before the scrollbar position is read, because it
// names the settings group, and both docks are built before the loop over m_groups, which would
// otherwise find nothing to set up.
PanelMaster::PanelMaster(DockMaster* dockMaster, QAction* customizeWorkspacesAction, QObject* parent)
    : QObject(parent)
    , m_dockMaster(dockMaster)
    , m_customizeWorkspaces(customizeWorkspacesAction)
    , m_introductionTimer(new QTimer(this))
{
    m_introductionTimer->setInterval(kIntroductionInterval);
    connect(m_introductionTimer, &QTimer::timeout, this, &PanelMaster::introductionTimeout);
    setObjectName(QStringLiteral("PanelMaster-%1").arg(dockMaster->identifier()));
    connect(dockMaster, &DockMaster::cornerTriggered, this, &PanelMaster::navigationRequested);

    // One row per side ties the dock to its two corners, so that a single loop can build both
    // sides and fill m_groups and m_docks consistently. Code that walks all corners uses group()
    // without a null check and relies on each corner having been entered here.
    const struct
    {
        DockSide side;
        const char* name;
        DockCorner top;
        DockCorner bottom;
        double topShare;
    } sides[] = {{DockSide::DockLeft, "Left", DockTopLeft, DockBottomLeft, 0.25},
                 {DockSide::DockRight, "Right", DockTopRight, DockBottomRight, 0.75}};
    for (const auto& entry : sides) {
        const QString displayName = dockMaster->displayName() + QLatin1Char(' ') +
                                    (entry.side == DockSide::DockLeft ? tr("Left") : tr("Right"));
        auto* dock = new PanelDock(dockMaster->identifier() + QLatin1String(entry.name), displayName,
                                   dockMaster->dock(entry.side));
        dock->setObjectName(QStringLiteral("Panels"));
        PanelGroupSplitter* splitter = dock->splitter();
        connect(dock, &PanelDock::minimumLayoutWidthChanged, this, &PanelMaster::minimumLayoutWidthChanged);
        connect(splitter, &PanelGroupSplitter::panelExpandedChanged, this, &PanelMaster::onPanelExpandedChanged);
        connect(splitter, &PanelGroupSplitter::dockOpen, this, &PanelMaster::onDockOpen);
        splitter->setRightSide(entry.side == DockSide::DockRight);
        splitter->setTopShare(entry.topShare);
        m_groups.insert(entry.top, splitter->topGroup());
        m_groups.insert(entry.bottom, splitter->bottomGroup());
        dockMaster->setDockWidget(entry.side, dock);
        m_docks.insert(int(entry.side), dock);
    }
    loadScrollbarPosition();
    for (PanelGroup* group : qAsConst(m_groups)) {
        group->setCustomizeAction(customizeWorkspacesAction);
        group->setScrollbarPosition(m_scrollbarPosition);
        group->updateScrollbarSide();
    }
    // No panel is registered yet, so this hides both sides until panels are placed in them.
    updateDockVisibility();
}

// Writes just the scrollbar position, which needs the object name and one integer. The layout is
// saved in aboutToClose instead, because savePanelOrder has to ask the groups, and those belong to
// the docks.
PanelMaster::~PanelMaster()
{
    saveScrollbarPosition();
}

// Whatever is not one of the two left corners counts as right, and that includes DockNone, so
// callers should pass a real corner.
int PanelMaster::sideOfLocation(int location)
{
    return location == DockTopLeft || location == DockBottomLeft ? int(DockSide::DockLeft) : int(DockSide::DockRight);
}

void PanelMaster::addPanel(ControlPanel* panel, DockCorner location, const QString& before)
{
    if (!panel)
        return;
    // Adding the same panel twice is harmless and silent; a different panel under a taken
    // identifier is logged and dropped. Either way the first registration stays as it was.
    if (m_panels.contains(panel->identifier())) {
        if (m_panels.value(panel->identifier()) != panel)
            LogToConsole(QStringLiteral("PanelMaster: a panel \"%1\" is registered already; the second is refused")
                             .arg(panel->identifier()));
        return;
    }
    m_panels.insert(panel->identifier(), panel);
    QStringList& defaults = m_defaultOrder[location];
    // The identifier may be in the list already through reserveDefaultPlace. It then keeps that
    // reserved position and the argument before has no effect.
    if (!defaults.contains(panel->identifier())) {
        // An unknown or empty anchor gives -1, which means the end of the list. With defaults [A,
        // B], before = B gives [A, new, B], and before = X gives [A, B, new].
        const int at = before.isEmpty() ? -1 : defaults.indexOf(before);
        defaults.insert(at < 0 ? defaults.size() : at, panel->identifier());
    }
    PanelGroup* target = group(location);
    if (m_deployed && target && !m_holdingLate) {
        // A late panel joins its default location at once.
        target->addPanel(panel);
        target->fitPendingContents();
        target->updateScrollbarSide();
        updateDockVisibility();
    } else if (!panel->panelGroup()) {
        // Kept out of sight under its location until the layout is deployed.
        QWidget* container = panelContainer(location);
        // A panel that already has a parent keeps it. One without is put under the contents widget
        // of its location, so that it does not exist as a top-level window while it waits.
        if (container && !panel->parentWidget())
            panel->setParent(container);
        panel->hide();
    }
}

QWidget* PanelMaster::panelContainer(int location) const
{
    PanelGroup* target = group(location);
    return target ? target->contentsWidget() : nullptr;
}

ControlPanel* PanelMaster::panel(const QString& identifier) const
{
    return m_panels.value(identifier);
}

QStringList PanelMaster::panelIdentifiers(int location, bool defaults) const
{
    // Hidden panels are found by asking each registered panel for its group, not from a stored
    // list, so the answer also covers panels still waiting for the layout to be deployed.
    if (location == DockNone) {
        if (defaults)
            return {};
        QStringList hidden;
        for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
            if (!it.value()->panelGroup())
                hidden.append(it.key());
        return hidden;
    }
    if (defaults) {
        // A reserved place counts once its panel is there.
        QStringList registered;
        for (const QString& identifier : m_defaultOrder.value(location))
            if (m_panels.contains(identifier))
                registered.append(identifier);
        return registered;
    }
    PanelGroup* target = group(location);
    return target ? target->panelIdentifiers() : QStringList();
}

// Copies the corners in the order of allDockCorners and keeps the first occurrence of each
// identifier, so [A, B, A] becomes [A, B]. The DockNone list is not carried over. A corner present
// in the input stays present in the result even when its list ends up empty.
PanelLayout PanelMaster::cleaned(const PanelLayout& layout, bool registeredOnly) const
{
    PanelLayout result;
    QSet<QString> taken;
    for (const DockCorner location : allDockCorners()) {
        if (!layout.contains(location))
            continue;
        QStringList& list = result[location];
        for (const QString& identifier : layout.value(location)) {
            if ((registeredOnly && !m_panels.contains(identifier)) || taken.contains(identifier))
                continue;
            taken.insert(identifier);
            list.append(identifier);
        }
    }
    return result;
}

// The new layout is applied before it is saved, because savePanelOrder reads the groups rather
// than the argument. While late panels are held the saving is skipped, but the layout is applied
// and the signal emitted all the same.
void PanelMaster::setPanelOrder(const PanelLayout& layout)
{
    PanelLayout target = layout.isEmpty() ? m_defaultOrder : layout;
    for (auto it = m_defaultOrder.cbegin(); it != m_defaultOrder.cend(); ++it)
        if (!target.contains(it.key()))
            target.insert(it.key(), QStringList());
    applyPanelOrder(cleaned(target));
    savePanelOrder();
    emit panelOrderChanged();
}

// Expects a layout that has been through cleaned with registered names only. An unknown name would
// not be added, yet would make the order comparison below differ from what the group holds.
// Nothing is saved here, which lets a restore use the same path without overwriting the settings.
void PanelMaster::applyPanelOrder(const PanelLayout& layout)
{
    // Out first, so that a panel moving between locations is never in two
    // groups; panels that stay are left alone and keep their state.
    for (const DockCorner location : allDockCorners()) {
        PanelGroup* target = group(location);
        const QStringList wanted = layout.value(location);
        for (const QString& identifier : target->panelIdentifiers())
            if (!wanted.contains(identifier))
                target->removePanel(identifier);
    }
    for (const DockCorner location : allDockCorners()) {
        PanelGroup* target = group(location);
        // Taken before anything is added to this group, so it lists the panels that stayed; those
        // are not added a second time.
        const QStringList held = target->panelIdentifiers();
        for (const QString& identifier : layout.value(location)) {
            ControlPanel* shown = panel(identifier);
            if (held.contains(identifier) || !shown)
                continue;
            target->addPanel(shown);
        }
    }
    for (const DockCorner location : allDockCorners()) {
        PanelGroup* target = group(location);
        // Adding does not say where a panel goes, so the order is set afterwards, and only if the
        // group does not already match.
        if (target->panelIdentifiers() != layout.value(location))
            target->setPanelOrder(layout.value(location));
        target->updateScrollbarSide();
        // Once for all the panels placed there.
        target->fitPendingContents();
    }
    // Panels that were taken out, or that the layout does not name, are now in no group and must
    // not stay visible in their old container.
    for (auto it = m_panels.cbegin(); it != m_panels.cend(); ++it)
        if (!it.value()->panelGroup())
            it.value()->hide();
    updateDockVisibility();
}

void PanelMaster::updateDockVisibility()
{
    // A side without panels takes no room, unless it is lent.
    for (auto it = m_docks.cbegin(); it != m_docks.cend(); ++it) {
        // The map is keyed by the side's integer value, the same value sideOfLocation returns,
        // which is why the two can be compared directly below.
        const DockSide side = DockSide(it.key());
        if (m_takenSides.contains(side))
            continue;
        bool holdsPanels = false;
        for (const DockCorner location : allDockCorners())
            if (sideOfLocation(location) == it.key() && !group(location)->panelIdentifiers().isEmpty())
                holdsPanels = true;
        m_dockMaster->setDockVisible(side, holdsPanels);
    }
}

// Writes what the groups hold at this moment, one list per corner, and the registered panels left
// over as the hidden list.
void PanelMaster::savePanelOrder()
{
    // Held panels are in no group yet: writing now would drop them from
    // the user's layout.
    if (m_holdingLate)
        return;
    // Starts with every registered panel and loses those found in a group. The rest is stored
    // under DockNone, which is how the next restore tells a panel the user hid from one that is
    // new and should go to its default location.
    QStringList remaining = m_panels.keys();
    SharedSettings settings;
    settings.beginGroup(objectName());
    for (const DockCorner location : allDockCorners()) {
        const QStringList identifiers = group(location)->panelIdentifiers();
        settings.setValue(dockCornerName(location), identifiers);
        for (const QString& identifier : identifiers)
            remaining.removeOne(identifier);
    }
    settings.setValue(dockCornerName(DockNone), remaining);
}

// The panels must be registered first, since names without a panel are left out when the layout is
// restored. The flag is set after the restore, and from then on addPanel places a panel at once
// unless late panels are held.
void PanelMaster::deployPanels()
{
    if (m_deployed) {
        LogToConsole(QStringLiteral("PanelMaster: %1 is deployed already").arg(objectName()));
        return;
    }
    restorePanelOrder(true);
    m_deployed = true;
    // Runs after the restore because it depends on which panels ended up in the top groups.
    for (const DockCorner location : {DockTopLeft, DockTopRight}) {
        if (group(location)->availablePanelCount() == 0)
            if (PanelGroupSplitter* splitter = groupSplitter(sideOfLocation(location)))
                splitter->collapseTopGroup();
    }
}

void PanelMaster::holdLatePanels()
{
    m_holdingLate = true;
}

// Changes the default order alone, so a name reserved here stays without effect on the groups
// until addPanel registers its panel. Reserving several names in sequence fixes their default
// order whatever order the panels arrive in.
void PanelMaster::reserveDefaultPlace(const QString& identifier, DockCorner location)
{
    QStringList& defaults = m_defaultOrder[location];
    if (!defaults.contains(identifier))
        defaults.append(identifier);
}

QHash<QString, int> PanelMaster::places() const
{
    QStringList hidden;
    // Passing false keeps names without a registered panel, so a caller can ask where a panel will
    // go before creating it. Each identifier occurs once in the result, so no entry of the map
    // overwrites another.
    const PanelLayout layout = resolvedLayout(storedLayout(&hidden), hidden, false);
    QHash<QString, int> result;
    for (auto it = layout.cbegin(); it != layout.cend(); ++it)
        for (const QString& identifier : it.value())
            result.insert(identifier, it.key());
    return result;
}

// For example, take stored [A, X] and defaults [A, N, H] for one corner, hidden [H], and X not
// registered. Cleaning leaves [A]; A and H count as placed, so N alone is appended and the result
// is [A, N]. With registeredOnly false, X stays and the result is [A, X, N].
PanelLayout PanelMaster::resolvedLayout(const PanelLayout& stored, const QStringList& hidden,
                                        bool registeredOnly) const
{
    // Stored names of panels no longer registered, and a panel stored in
    // two places, are dropped; the first location wins.
    PanelLayout layout = cleaned(stored, registeredOnly);
    // Hidden panels count as placed, so the defaults do not bring them back.
    QSet<QString> placed(hidden.cbegin(), hidden.cend());
    for (const QStringList& list : qAsConst(layout))
        for (const QString& identifier : list)
            placed.insert(identifier);
    // Panels the stored layout does not know join their default location,
    // after the restored ones.
    for (auto it = m_defaultOrder.cbegin(); it != m_defaultOrder.cend(); ++it) {
        // A panel whose default is DockNone starts hidden; it shows up when a stored layout names
        // it in a corner.
        if (it.key() == DockNone)
            continue;
        for (const QString& identifier : it.value())
            if (!placed.contains(identifier) && (!registeredOnly || m_panels.contains(identifier))) {
                layout[it.key()].append(identifier);
                // Recorded at once, so a name that is in the default order of two locations is
                // placed in the first.
                placed.insert(identifier);
            }
    }
    return layout;
}

void PanelMaster::placeHeldPanels(bool moreToCome)
{
    if (!m_holdingLate)
        return;
    // Before the deploy just the flag changes, since deployPanels will place everything registered
    // by then. After it, the whole stored layout is applied again, so late panels land between
    // their stored neighbours instead of at the end.
    m_holdingLate = moreToCome;
    if (m_deployed)
        restorePanelOrder(false);
}

// Each corner gets an entry, with an empty list where nothing is stored, so a first start yields
// empty corners that resolvedLayout then fills from the defaults.
PanelLayout PanelMaster::storedLayout(QStringList* hidden) const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    PanelLayout layout;
    for (const DockCorner location : allDockCorners())
        layout.insert(location, settings.value(dockCornerName(location)).toStringList());
    if (hidden)
        *hidden = settings.value(dockCornerName(DockNone)).toStringList();
    return layout;
}

void PanelMaster::restorePanelOrder(bool migrate)
{
    // Tells a first start from a later one. With nothing stored there is nothing to migrate, and
    // running the migration anyway would announce every panel it adds as new and write partial
    // lists into empty settings.
    bool stored = false;
    {
        SharedSettings settings;
        settings.beginGroup(objectName());
        for (const int location : storedLocations())
            stored = stored || !settings.value(dockCornerName(location)).toStringList().isEmpty();
    }
    if (stored && migrate)
        migrateStoredLists();

    // Read again after the migration, which changes the stored lists and not a layout in memory.
    QStringList hidden;
    const PanelLayout layout = resolvedLayout(storedLayout(&hidden), hidden, true);
    applyPanelOrder(layout);
}

// Edits the stored lists in place, before any panel is placed. Each step runs when its panel is
// missing from all five lists, so a second run finds the names saved and changes nothing. A name
// written here whose panel is not registered does no harm, as the restore leaves it out.
void PanelMaster::migrateStoredLists()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    auto list = [&settings](int location) { return settings.value(dockCornerName(location)).toStringList(); };
    auto write = [&settings](int location, const QStringList& value) {
        settings.setValue(dockCornerName(location), value);
    };

    // A snapshot from before the edits, hidden panels included: a panel the user hid is known and
    // must not be put back into a corner.
    QSet<QString> saved;
    for (const int location : storedLocations())
        for (const QString& identifier : list(location))
            saved.insert(identifier);
    // Each new panel is placed beside a related one. These corners are used when that related
    // panel is hidden or not stored, and otherwise the loop below replaces them with the corner
    // that holds it.
    int toolbar = DockTopRight, lens = DockBottomRight, toneCurve = DockBottomRight, basic = DockBottomRight;
    for (const DockCorner location : allDockCorners()) {
        const QStringList identifiers = list(location);
        if (identifiers.contains(QStringLiteral("Toolbar")))
            toolbar = location;
        if (identifiers.contains(QStringLiteral("Lens Correction")))
            lens = location;
        if (identifiers.contains(QStringLiteral("Tone Curve")))
            toneCurve = location;
        if (identifiers.contains(QStringLiteral("Basic")))
            basic = location;
    }

    const QString layers = QStringLiteral("Layers");
    if (!saved.contains(layers)) {
        introducePanel(layers);
        QStringList identifiers = list(toolbar);
        // Goes directly in front of the toolbar: [Toolbar, Basic] becomes [Layers, Toolbar,
        // Basic]. Without a toolbar the index is -1, which qMax turns into the front of the list.
        identifiers.insert(qMax(0, identifiers.indexOf(QStringLiteral("Toolbar"))), layers);
        write(toolbar, identifiers);
        // Layouts of that age had the navigator and histogram on the right.
        QStringList right = list(DockTopRight);
        // The list is read after Layers was written, so the insertion is not lost. [Navigator,
        // Histogram, Layers, Toolbar] leaves [Layers, Toolbar] on the right, and the other two go
        // to the front of the left list in the same order.
        if (right.size() >= 2 && right.at(0) == QLatin1String("Navigator") && right.at(1) == QLatin1String("Histogram")) {
            right.removeFirst();
            right.removeFirst();
            QStringList left = list(DockTopLeft);
            left.insert(0, QStringLiteral("Navigator"));
            left.insert(1, QStringLiteral("Histogram"));
            write(DockTopRight, right);
            write(DockTopLeft, left);
        }
    }
    // Both go directly behind the same anchor, one after the other, so when both are missing the
    // later one ends up nearer to it: [Lens Correction] becomes [Lens Correction, Defringe,
    // Transform].
    for (const char* added : {"Transform", "Defringe"}) {
        const QString identifier = QLatin1String(added);
        if (saved.contains(identifier))
            continue;
        introducePanel(identifier);
        QStringList identifiers = list(lens);
        insertAfter(identifiers, QStringLiteral("Lens Correction"), identifier);
        write(lens, identifiers);
    }
    if (!saved.contains(QStringLiteral("LUT"))) {
        introducePanel(QStringLiteral("LUT"));
        QStringList identifiers = list(toneCurve);
        insertAfter(identifiers, QStringLiteral("Tone Curve"), QStringLiteral("LUT"));
        write(toneCurve, identifiers);
    }
    // Runs when both are missing; if one is stored, the layout already knows the pair. Unlike the
    // panels above, these two are not announced.
    if (!saved.contains(QStringLiteral("Sharpening")) && !saved.contains(QStringLiteral("Noise Reduction"))) {
        QStringList identifiers = list(basic);
        // A missing anchor gives 0, the front. Otherwise [Basic, Tone Curve] becomes [Basic,
        // Sharpening, Noise Reduction, Tone Curve].
        const int at = identifiers.indexOf(QStringLiteral("Basic")) + 1;
        identifiers.insert(at, QStringLiteral("Sharpening"));
        identifiers.insert(at + 1, QStringLiteral("Noise Reduction"));
        write(basic, identifiers);
    }
}

void PanelMaster::introducePanel(const QString& identifier)
{
    // The migration names panels that this window may not have registered, and there would be
    // nothing to highlight for those.
    if (!m_panels.contains(identifier))
        return;
    m_introduced.append(identifier);
    m_introductionTimer->start();
}

void PanelMaster::introductionTimeout()
{
    ++m_introductionStep;
    if (m_introductionStep >= kIntroductionSteps) {
        m_introductionTimer->stop();
        return;
    }
    const bool on = m_introductionStep % 2 == 0;
    for (const QString& identifier : qAsConst(m_introduced))
        if (ControlPanel* introduced = panel(identifier))
            introduced->setHighlightControls(on);
}

void PanelMaster::aboutToClose()
{
    savePanelOrder();
    for (ControlPanel* registered : qAsConst(m_panels))
        registered->refreshState();
}

void PanelMaster::loadScrollbarPosition()
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    bool ok = false;
    // Text that is not a number, or a value outside 0 to 3, falls back to 0, so a stored 5 is read
    // as 0.
    const int position = settings.value(kScrollbarPosition, 0).toInt(&ok);
    m_scrollbarPosition = ok && position >= 0 && position <= 3 ? position : 0;
}

void PanelMaster::saveScrollbarPosition() const
{
    SharedSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(kScrollbarPosition, m_scrollbarPosition);
}

// Out-of-range values are ignored rather than clamped. The new position reaches the groups at
// once, but is written to the settings when this object is destroyed.
void PanelMaster::setScrollbarPosition(int position)
{
    if (position == m_scrollbarPosition || position < 0 || position > 3)
        return;
    m_scrollbarPosition = position;
    for (const DockCorner location : allDockCorners())
        group(location)->setScrollbarPosition(position);
}

// Valid just inside a slot that a splitter's signal is calling, because it depends on sender().
// Whatever is not the right splitter is reported as left, which is why the callers first check
// that the sender is a splitter.
DockSide PanelMaster::senderSide() const
{
    PanelDock* right = m_docks.value(int(DockSide::DockRight));
    return right && sender() == right->splitter() ? DockSide::DockRight : DockSide::DockLeft;
}

// Remembers per side which panel caused the dock to be latched, so that collapsing that same panel
// releases the latch again. A latch the user had already set is not recorded and therefore stays.
void PanelMaster::onPanelExpandedChanged(bool expanded, const QString& panelIdentifier)
{
    if (!qobject_cast<PanelGroupSplitter*>(sender()))
        return;
    const DockSide side = senderSide();
    if (expanded) {
        if (m_dockMaster->isDockVisible(side) && !m_dockMaster->isLatched(side)) {
            // The dock stays open while the user works in the panel.
            m_dockMaster->toggleLatch(side);
            m_autoLatchedBy.insert(int(side), panelIdentifier);
            return;
        }
    } else if (panelIdentifier == m_autoLatchedBy.value(int(side)) && m_dockMaster->isDockVisible(side) &&
               m_dockMaster->isLatched(side)) {
        m_dockMaster->toggleLatch(side);
    }
    // Reached on every path except a fresh automatic latch. If A latched the dock and B is then
    // expanded, the record is dropped, so collapsing A later leaves the dock latched while B is in
    // use.
    m_autoLatchedBy.remove(int(side));
}

void PanelMaster::onDockOpen()
{
    if (!qobject_cast<PanelGroupSplitter*>(sender()))
        return;
    const DockSide side = senderSide();
    if (m_dockMaster->isDockVisible(side) && !m_dockMaster->isLatched(side))
        m_dockMaster->toggleLatch(side);
}

// The dock must hold the panels' layout and the resizer beside it, hence the sum. It is widened
// when too narrow and not narrowed when the panels need less, so a width the user chose survives.
void PanelMaster::minimumLayoutWidthChanged(int minimumLayoutWidth)
{
    auto* dock = qobject_cast<PanelDock*>(sender());
    if (!dock)
        return;
    const DockSide side = dock->splitter()->isRightSide() ? DockSide::DockRight : DockSide::DockLeft;
    const int needed = minimumLayoutWidth + DockResizer::kThickness;
    if (m_dockMaster->dockDimension(side) < needed)
        m_dockMaster->setDockDimension(side, needed);
}

void PanelMaster::navigationRequested(DockCorner corner, bool dismissOnHover)
{
    if (PanelGroup* target = group(corner))
        target->showNavigation(dismissOnHover);
}

PanelDock* PanelMaster::takePanelDock(DockSide side)
{
    PanelDock* dock = m_docks.value(int(side));
    if (!dock || m_takenSides.contains(side))
        return nullptr;
    // Marked before the dock is emptied, so that updateDockVisibility leaves this side alone for
    // as long as it is lent. The pointer stays in m_docks, which is how returnPanelDock finds the
    // dock again.
    m_takenSides.insert(side);
    m_dockMaster->setDockWidget(side, nullptr);
    m_dockMaster->setDockVisible(side, false);
    return dock;
}

void PanelMaster::returnPanelDock(DockSide side)
{
    // A side that is not lent is ignored, so returning twice does nothing.
    if (!m_takenSides.contains(side))
        return;
    PanelDock* dock = m_docks.value(int(side));
    m_dockMaster->setDockWidget(side, dock);
    m_dockMaster->setDockVisible(side, true);
    m_takenSides.remove(side);
}

PanelGroupSplitter* PanelMaster::groupSplitter(int side) const
{
    PanelDock* dock = m_docks.value(side);
    return dock ? dock->splitter() : nullptr;
}

void PanelMaster::resetSplitters()
{
    for (const DockSide side : {DockSide::DockRight, DockSide::DockLeft})
        if (PanelGroupSplitter* splitter = groupSplitter(int(side)))
            splitter->reset();
}

void PanelMaster::refitSplitters()
{
    for (const DockSide side : {DockSide::DockRight, DockSide::DockLeft})
        if (PanelGroupSplitter* splitter = groupSplitter(int(side)))
            splitter->refit();
}

void PanelMaster::collapsePanel(const QString& identifier)
{
    ControlPanel* target = panel(identifier);
    if (target && target->expanded())
        target->setExpanded(false, true);
}

WorkspacePresetManager* PanelMaster::workspacePresetManager() const
{
    return m_workspaces;
}

void PanelMaster::setWorkspacePresetManager(WorkspacePresetManager* manager)
{
    if (m_workspaces || !manager)
        return;
    m_workspaces = manager;
    for (PanelGroup* target : qAsConst(m_groups))
        target->setWorkspaceManager(manager);
}
