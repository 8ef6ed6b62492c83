// The adjustment panels of the editing window, built once in their fixed
// order: those the window opens with at once, the others on idle turns once
// it is shown (or at their first need). A panel whose class is not built yet
// is passed over with one log line; its place in the order stays free.
#include "LumivaneWindow.h"

#include "HorizontalDivider.h"
#include "StandardGroupBox.h"

#include "BFRollUpControl.h"
#include "BFRollUpMonitor.h"
#include "BaseGraphicsApplication.h"
#include "CenterPickButton.h"
#include "BasicPanel.h"
#include "CheckboxControl.h"
#include "ColorControl.h"
#include "ColorConverterControl.h"
#include "ColorEditPresetManager.h"
#include "ColorEditorWidget.h"
#include "ColorPanel.h"
#include "ControlPanel.h"
#include "DefringePanel.h"
#include "DefringeColorPresetManager.h"
#include "DefringePresetManager.h"
#include "DynamicColorControl.h"
#include "ImageMediaItem.h"
#include "LUTBrowser.h"
#include "LUTImportDialogs.h"
#include "LUTPanel.h"
#include "LUTPresetManager.h"
#include "LensCorrectionPanel.h"
#include "LayersPanel.h"
#include "LayersTableModel.h"
#include "LensPresetManager.h"
#include "OverlayPanel.h"
#include "TextureBrowser.h"
#include "NoiseReductionPresetManager.h"
#include "PresetEditor.h"
#include "SharpeningPresetManager.h"
#include "SourceLensCorrection.h"
#include "WindowPresets.h"
#include "DisplayParams.h"
#include "Dock.h"
#include "DockMaster.h"
#include "DoubleSliderControl.h"
#include "FourCharCode.h"
#include "IntSliderControl.h"
#include "LogToConsole.h"
#include "ProcessLifecycle.h"
#include "LumivaneFilter.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "NoiseReductionPanel.h"
#include "PanelBuildQueue.h"
#include "PanelGroup.h"
#include "PanelMaster.h"
#include "ParameterControlPanel.h"
#include "ParameterControlSignaller.h"
#include "PicklistParameterControl.h"
#include "PicklistWidget.h"
#include "PixelPickHandler.h"
#include "PreviewHuePicker.h"
#include "PresetGroupbox.h"
#include "RollUpOptions.h"
#include "SharedSettings.h"
#include "SharpeningPanel.h"
#include "ShortcutManager.h"
#include "ShortcutsPreset.h"
#include "SplitToning.h"
#include "ToneCurveControl.h"
#include "ToolbarControlPanel.h"
#include "TransformMinder.h"
#include "VignetteCenterControl.h"
#include "VignettePanel.h"

#include <QAction>
#include <QBoxLayout>
#include <QElapsedTimer>
#include <QGraphicsPixmapItem>
#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QTimer>
#include <QSet>
#include <QSettings>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Builds the window's adjustment panels and puts them in the docks. InitParameterControls walks
// the table of panelSpecs: some panels are built at once, the others are queued and built by
// buildLatePanel after the window is shown, and placeLatePanels reveals them when the queue waits
// or finishes. Builders return a panel, or null to leave their place empty, and
// buildCataloguePanel records the result in table order. Code that needs a panel calls panel(),
// which builds the waiting ones first, or builtPanel(), which just looks. The roll-ups fill
// themselves largely from ControlRow tables through addRows and makeControl.
enum class Kind { Int, Double, Check };

// One control of a roll-up's table.
struct ControlRow
{
    // The text of a parameter key, turned into a number by parameterKey. The row does not own the
    // text, so it must live until makeControl has returned.
    const char* key;
    Kind kind;
    const char* label;
    const char* toolTip;
    // The range is kept as doubles for every kind; an Int row is cast to int, so its limits should
    // be whole numbers, and a Check row ignores them.
    double minimum;
    double maximum;
    // Read for Double rows alone, which is why Int and Check rows leave it at 0.
    double step;
    // Keyboard steps where they differ from 1, 5 and 15.
    double small;
    // This and the next field count only when the small step is above 0; a row ending in 0, 0, 0
    // keeps the slider's own steps.
    double normal;
    double large;
};

// Returns a new control without a parent that is not registered yet: the caller has to register it
// and place it or give it an owner.
ParameterControl* makeControl(const ControlRow& row, int labelWidth)
{
    const int key = LumivaneWindow::parameterKey(row.key);
    // The tables hold source texts, and translation happens here as the control is made. A text
    // without a translation comes back as it stands, which the developer rows rely on.
    const QString label = LumivaneWindow::tr(row.label);
    const QString toolTip = LumivaneWindow::tr(row.toolTip);
    switch (row.kind) {
    case Kind::Int:
        return new IntSliderControl(key, label, toolTip, int(row.minimum), int(row.maximum), labelWidth);
    case Kind::Double: {
        auto* slider = new DoubleSliderControl(key, label, toolTip, labelWidth, 2, row.minimum, row.maximum, row.step);
        // The Push Processing row, for example, has 0.01, 0.1 and 0.5 here, fine steps for a range
        // of only 0 to 3.
        if (row.small > 0)
            slider->setStepSizes(row.small, row.normal, row.large);
        return slider;
    }
    case Kind::Check:
        return new CheckboxControl(key, label, toolTip);
    }
    // The three kinds return above, so a row from the tables does not get here.
    return nullptr;
}

// The window's preset manager of a kind; null before the presets exist.
template <typename Manager>
Manager* presetManager(WindowPresets* presets)
{
    // The first manager of the asked type wins. The result is also null when the list holds none
    // of that type, and callers pass it on to their panel as it is.
    if (presets)
        for (PresetManager* manager : presets->managers())
            if (auto* found = qobject_cast<Manager*>(manager))
                return found;
    return nullptr;
}

// The preview's eyedropper for a panel, looked up at each pick: the preview
// is made after the panels. lch: the hue of the sample's lightness, chroma
// and hue rather than of its weighted centre.
PreviewHuePicker* huePicker(LumivaneWindow* window, QObject* parent, bool lch)
{
    // The parent owns the picker. The closures hold plain pointers to the window and the picker,
    // so the picker must not outlive the window; as a child of a panel it goes with the panel.
    auto* picker = new PreviewHuePicker(parent);
    picker->start = [window, picker](int kind) {
        PixelPickHandler* handler = window->pixelPickHandler();
        // False tells the caller that no pick has begun, so it has no finished signal to wait for.
        if (!handler)
            return false;
        // This runs at every pick, often with the same handler. Without the unique connection a
        // second pick would report its end twice. Qt can compare the two ends because both are
        // member functions; a lambda here would defeat the check.
        QObject::connect(handler, &PixelPickHandler::finished, picker, &PreviewHuePicker::finished,
                         Qt::UniqueConnection);
        handler->startPicking(kind);
        return true;
    };
    picker->cancel = [window] {
        if (PixelPickHandler* handler = window->pixelPickHandler())
            handler->cancelPicking();
    };
    picker->isPicking = [window] {
        PixelPickHandler* handler = window->pixelPickHandler();
        return handler && handler->isPicking();
    };
    picker->pickedHue = [window, lch] {
        PixelPickHandler* handler = window->pixelPickHandler();
        // A hue of -1 stands for none, here with no handler and below as the starting value of the
        // three outputs.
        if (!handler)
            return -1.0;
        if (!lch)
            return handler->pickedHue();
        double lightness = -1, chroma = -1, hue = -1;
        handler->pickedLCh(lightness, chroma, hue);
        return hue;
    };
    return picker;
}

// Gives the translated texts for maxLabelWidth, so that a label column fits the language in use
// and not the source words.
QStringList labelsOf(std::initializer_list<const char*> labels)
{
    QStringList texts;
    for (const char* label : labels)
        texts << LumivaneWindow::tr(label);
    return texts;
}

// Makes, registers (replacing) and places each row's control: in the
// section's layout, else in the preset box, which follows it either way.
QList<ParameterControl*> addRows(LumivaneWindow* window, std::initializer_list<ControlRow> rows,
                                 StandardGroupBox* section, PresetGroupbox* box, int labelWidth)
{
    // The controls come back in the order of the rows, which callers rely on: the Focus roll-up
    // takes the last one, the Grain roll-up the one at index 1. With neither section nor box the
    // controls are registered but placed nowhere, and the caller must give them a parent.
    QList<ParameterControl*> made;
    for (const ControlRow& row : rows) {
        ParameterControl* control = makeControl(row, labelWidth);
        // A section lays the control out itself; the preset box still
        // follows it. Without a section the box places it too.
        if (section)
            window->addParameterControlToGroup(control, section, false);
        else
            window->registerParameterControl(control, true);
        // The last argument asks the box to lay the control out, and is true only without a
        // section; otherwise the control would be placed twice.
        if (box)
            box->addControl(control, true, !section);
        made.append(control);
    }
    return made;
}

// Used both where the command is registered, in createBasicPanel, and where panelCommands lists
// it. The two must agree, or a user's key for the picker would not bring the Basic panel early.
const QString kWhiteBalancePicker = QStringLiteral("whiteBalancePicker");

} // namespace

// One row of the catalogue. The position of a row is the panel's place in the order, and the queue
// remembers a panel by that index.
struct LumivaneWindow::PanelSpec
{
    // Serves as the key in m_panelsByName and as the name asked for by panel(). It must match the
    // entry at the same position in panelCatalogue and the identifier that the built panel
    // reports.
    const char* identifier;
    // The class that builds the panel; the window's own for the roll-ups.
    const char* className;
    // When this is null the panel is passed over with a log line that names the class above.
    ControlPanel* (LumivaneWindow::*build)();
    // The start-up timing mark written before the panel is built; none when empty.
    const char* mark;
    // Built with the window rather than once it is up: the panels over the
    // others, whose tools the rest of the window takes up as it is made.
    bool atStart;
};

// Returns a static table, so the pointer stays valid while the program runs; the number of rows
// comes back through count.
const LumivaneWindow::PanelSpec* LumivaneWindow::panelSpecs(int& count)
{
    // A new row needs its name at the same position in panelCatalogue. A panel that registers
    // commands beyond its toggle needs a branch in panelCommands too.
    static const PanelSpec specs[] = {
        { "Overall Intensity", "", &LumivaneWindow::createOverallIntensityPanel, "", true },
        { "Toolbar", "ToolbarControlPanel", &LumivaneWindow::CreateToolbarPanel, "", true },
        { "Basic", "BasicPanel", &LumivaneWindow::createBasicPanel, "", false },
        { "Sharpening", "SharpeningPanel", &LumivaneWindow::createSharpeningPanel, "", false },
        { "Noise Reduction", "NoiseReductionPanel", &LumivaneWindow::createNoiseReductionPanel, "", false },
        { "Color", "ColorPanel", &LumivaneWindow::createColorPanel, "ColorPanel", false },
        { "Tone Curve", "", &LumivaneWindow::createTonePanel, "CreateToneTab", false },
        { "LUT", "LUTPanel", &LumivaneWindow::createLUTPanel, "LUTPanel", false },
        { "Strips", "", &LumivaneWindow::createStripPanel, "CreateStripTab", false },
        { "Vignette", "VignettePanel", &LumivaneWindow::createVignettePanel, "VignettePanel", false },
        { "Overlays", "OverlayPanel", &LumivaneWindow::createOverlayPanel, "OverlayPanel", false },
        { "Focus", "", &LumivaneWindow::createFocusPanel, "CreateFocusTab", false },
        { "Grain", "", &LumivaneWindow::createGrainPanel, "CreateGrainTab", false },
        { "IR", "", &LumivaneWindow::createIRPanel, "CreateIRTab", false },
        { "Bokeh", "", &LumivaneWindow::createBokehPanel, "CreateBokehTab", false },
        { "Lens Correction", "LensCorrectionPanel", &LumivaneWindow::createLensCorrectionPanel, "LensCorrectionPanel",
          false },
        { "Defringe", "DefringePanel", &LumivaneWindow::createDefringePanel, "DefringePanel", false },
        { "Transform", "TransformPanel", &LumivaneWindow::createLegacyTransformPanel, "TransformPanel", false },
        { "Test", "TestPanel", &LumivaneWindow::createTestPanel, "", false },
    };
    count = int(sizeof(specs) / sizeof(specs[0]));
    return specs;
}

// The names of panelSpecs in the same order. buildCataloguePanel compares a position in this list
// with an index into that table, so a name moved in one alone would put panels in the wrong order.
// Basic, for instance, is at index 2 in both and Vignette at 9.
const QStringList& LumivaneWindow::panelCatalogue()
{
    static const QStringList identifiers {
        "Overall Intensity", "Toolbar", "Basic", "Sharpening", "Noise Reduction", "Color", "Tone Curve",
        "LUT", "Strips", "Vignette", "Overlays", "Focus", "Grain", "IR", "Bokeh", "Lens Correction",
        "Defringe", "Transform", "Test",
    };
    return identifiers;
}

// Connects the queue first and fills it afterwards, so no signal of it is missed. Nothing queued
// here is built in this call: showEvent starts the queue, or a call of panel() empties it earlier.
void LumivaneWindow::InitParameterControls()
{
    logStartupTiming("LumivaneWindow::InitParameterControls Begin ");
    QElapsedTimer clock;
    clock.start();
    if (BFRollUpMonitor* monitor = BFRollUpMonitor::instance())
        monitor->setModel(mediaItemsModel());
    // The renders leave the grain out from the start, whenever its panel comes.
    m_grainPanelDisabled = !grainEnabledPreference();
    DisplayParams::setGrainAllowed(!m_grainPanelDisabled);
    // The queue is a child of the window. It reports waiting when the panels left are not due yet,
    // and finished when none is left; the flag given to placeLatePanels tells the two apart.
    m_panelQueue = new PanelBuildQueue(this);
    connect(m_panelQueue, &PanelBuildQueue::waiting, this, [this] { placeLatePanels(false); });
    connect(m_panelQueue, &PanelBuildQueue::finished, this, [this] { placeLatePanels(true); });
    // A panel whose place is out of view (a hidden dock, a collapsed group,
    // hidden by the user) comes when that place is shown, or when needed.
    if (m_panelMaster)
        for (const DockCorner location : allDockCorners())
            connect(m_panelMaster->group(location), &PanelGroup::cameIntoView, m_panelQueue,
                    &PanelBuildQueue::resume);
    // Opening or closing a side of the dock can bring the place of a waiting panel into view, so
    // the queue looks again at what is due.
    if (m_dockMaster)
        for (const DockSide side : { DockSide::DockLeft, DockSide::DockRight })
            if (Dock* dock = m_dockMaster->dock(side))
                connect(dock, &Dock::extensionChanged, m_panelQueue, &PanelBuildQueue::resume);
    // A closing window makes none: their commands would register with a
    // window on its way out. The dock then keeps the stored layout as it is.
    connect(this, &FilterWindow::mainWindowClosed, m_panelQueue, &PanelBuildQueue::cancel);
    // Counts the table rows put off, not panels: a row such as Strips may yield no panel when its
    // turn comes. With the present table it ends at 17 of 19.
    int late = 0;
    int count = 0;
    const PanelSpec* specs = panelSpecs(count);
    for (int index = 0; index < count; ++index) {
        if (specs[index].atStart) {
            // Goes straight to the shared builder, without the collecting of controls that
            // buildLatePanel adds around it.
            buildCataloguePanel(index);
            continue;
        }
        ++late;
        // Later panels keep their places in the dock's default order.
        if (m_panelMaster)
            m_panelMaster->reserveDefaultPlace(QLatin1String(specs[index].identifier), DockBottomRight);
        const QString identifier = QLatin1String(specs[index].identifier);
        // The names still to come. buildLatePanel takes each off, and panelsAwaitedByUserKeys
        // searches just these.
        m_latePanelsToCome.insert(identifier);
        // The first closure builds the panel, the second says whether it is due on an idle turn:
        // the user gave one of its commands a key, or its place is in view. The second reads
        // members that change later, so its answer can turn from false to true between two looks.
        m_panelQueue->add([this, index] { buildLatePanel(index); }, [this, identifier] {
            return m_panelsForUserKeys.contains(identifier) || isPlaceInView(identifier);
        });
    }
    // Until the idle turns have made those whose place is in view, the dock
    // keeps them out of sight, so they appear together where the user's
    // layout puts them; the others join it as they come.
    if (late > 0 && m_panelMaster)
        m_panelMaster->holdLatePanels();
    // Nanoseconds to milliseconds, so 12500000 becomes 12.5. The time covers the panels built at
    // once and the filling of the queue; the later ones are summed in m_latePanelsMs.
    m_panelConstructionMs = clock.nsecsElapsed() / 1e6;
    LogToConsole(QStringLiteral("LumivaneWindow: %1 panels built in %2 ms; %3 follow once the window is up")
                     .arg(m_panels.size())
                     .arg(m_panelConstructionMs, 0, 'f', 1)
                     .arg(late));
    logStartupTiming("LumivaneWindow::InitParameterControls End ");
}

// Builds one row and records the result. The builder puts the panel in the dock itself; this
// function only keeps the window's two lists. A null result is recorded in neither, so a later
// panel() call for that name returns null.
void LumivaneWindow::buildCataloguePanel(int index)
{
    int count = 0;
    const PanelSpec& spec = panelSpecs(count)[index];
    const QString identifier = QLatin1String(spec.identifier);
    if (*spec.mark)
        logStartupTiming((QByteArray("LumivaneWindow::InitParameterControls Before ") + spec.mark).constData());
    if (!spec.build) {
        passOver(QLatin1String(spec.className), QStringLiteral("the panel \"%1\"").arg(identifier));
        return;
    }
    // Calls the row's member function on this window; the parentheses are needed because the call
    // binds more tightly than the arrow-star operator.
    ControlPanel* panel = (this->*spec.build)();
    if (!panel)
        return;
    // Before the first panel of a later place in the catalogue.
    const auto at = std::find_if(m_panels.begin(), m_panels.end(), [index](QWidget* built) {
        auto* control = qobject_cast<ControlPanel*>(built);
        // With panels of index 0, 1 and 14 there, a new one of index 9 stops at 14 and goes in
        // before it. When no later panel is found the position is the end. A panel whose name is
        // not in the catalogue counts as -1 and is stepped over.
        return control && panelCatalogue().indexOf(control->identifier()) > index;
    });
    m_panels.insert(at, panel);
    m_panelsByName.insert(identifier, panel);
}

// Builds a queued panel and catches it up with the window. Controls made on an idle turn missed
// the updates sent before, so those registered during the build are collected and then given the
// current state.
void LumivaneWindow::buildLatePanel(int index)
{
    QElapsedTimer clock;
    clock.start();
    int count = 0;
    // Taken off before the build and whatever the build returns. A name left in the set whose
    // command stays unregistered would be awaited again each time the queue reports waiting.
    m_latePanelsToCome.remove(QLatin1String(panelSpecs(count)[index].identifier));
    // The build has to lie between the begin and end calls; a control registered outside them
    // would not be brought up to date here.
    beginCollectingControls();
    buildCataloguePanel(index);
    bringControlsUpToDate(endCollectingControls());
    m_latePanelsMs += clock.nsecsElapsed() / 1e6;
}

// Tells the queue whether a panel is due because of where it goes. Without a panel master there
// are no places to judge, so every panel counts as in view and none is held back.
bool LumivaneWindow::isPlaceInView(const QString& identifier)
{
    if (!m_panelMaster)
        return true;
    // One read of the stored layout serves every late panel.
    if (!m_latePanelPlacesRead) {
        // The stored places are read once and kept, so a layout changed afterwards does not alter
        // where this test looks.
        m_latePanelPlaces = m_panelMaster->places();
        m_latePanelPlacesRead = true;
    }
    // A panel without a stored place is looked up under DockNone; if no group answers to that, the
    // panel is not due and stays in the queue until it is needed.
    PanelGroup* group = m_panelMaster->group(m_latePanelPlaces.value(identifier, DockNone));
    // A place out of sight only because all its panels are held (the dock
    // hides a side, and collapses a group, that shows none) is due.
    return group && (group->isInView() || group->availablePanelCount() == 0);
}

// Reveals the panels built on idle turns. It runs with false when the queue stops at panels that
// are not due, possibly more than once, and with true when the queue is empty.
void LumivaneWindow::placeLatePanels(bool all)
{
    if (!all) {
        // Panels that register commands the user gave keys to come on the
        // idle turns first, wherever their place is, so that their keys and
        // the conflicts of them are there, and a save of the keys keeps them.
        const QSet<QString> awaited = panelsAwaitedByUserKeys();
        // The awaited names make the second closure of their queue entries true, so resuming
        // builds them and the queue reports again, which leads back here. Each build removes its
        // name from the set of those to come, so the round ends and the panels are then placed.
        if (!awaited.isEmpty()) {
            m_panelsForUserKeys = awaited;
            m_panelQueue->resume();
            return;
        }
    }
    // Panels made after the filter mode was set show the mode's controls,
    // and their reset buttons follow the current image's edit.
    showControlsOfFilterMode();
    if (BFRollUpMonitor* monitor = BFRollUpMonitor::instance())
        monitor->updateResetButtons();
    // The argument is true while some panels are still to come.
    if (m_panelMaster)
        m_panelMaster->placeHeldPanels(!all);
    // Conflicts are logged in this branch alone: before the last panel is made, a clash with one
    // of its keys could not be seen.
    if (all) {
        LogToConsole(QStringLiteral("LumivaneWindow: %1 panels in all; the later ones took %2 ms")
                         .arg(m_panels.size())
                         .arg(m_latePanelsMs, 0, 'f', 1));
        // Every panel's keys are registered now.
        ShortcutManager::instance()->logConflicts();
    } else {
        LogToConsole(QStringLiteral("LumivaneWindow: %1 panels so far; the later ones took %2 ms; the rest come "
                                    "when their place is shown")
                         .arg(m_panels.size())
                         .arg(m_latePanelsMs, 0, 'f', 1));
    }
    // A window that is not on screen is left to showEvent, which widens the dock itself when
    // nothing is pending.
    if (isVisible())
        widenDockForPanels();
}

// Names the commands a panel will register, and has to do so without the panel, since it is asked
// about panels not made yet. The last return covers those whose one command to wait for is their
// toggle.
QStringList LumivaneWindow::panelCommands(const QString& identifier)
{
    if (identifier == QLatin1String("Basic"))
        return BasicPanel::commandIdentifiers() << kWhiteBalancePicker;
    if (identifier == QLatin1String("Vignette"))
        return VignettePanel::commandIdentifiers();
    return { ControlPanel::toggleCommand(ControlPanel::objectNameFor(identifier)) };
}

// Finds the late panels that must be built for the user's keys to work. It takes the commands in
// the user's set, drops those already registered, and looks for the rest among the commands of the
// panels to come. If the user gave the white balance picker a key and Basic is not made yet, the
// answer holds Basic. A command that belongs to no late panel is ignored.
QSet<QString> LumivaneWindow::panelsAwaitedByUserKeys() const
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QStringList registered = shortcuts->identifiers();
    const QSet<QString> known(registered.begin(), registered.end());
    QSet<QString> unregistered;
    for (const QString& command : shortcuts->userSet()->identifiers())
        if (!known.contains(command))
            unregistered.insert(command);
    QSet<QString> awaited;
    if (unregistered.isEmpty())
        return awaited;
    for (const QString& identifier : m_latePanelsToCome)
        for (const QString& command : panelCommands(identifier))
            if (unregistered.contains(command)) {
                awaited.insert(identifier);
                // One matching command is enough; this leaves the loop over commands and goes on
                // to the next panel.
                break;
            }
    return awaited;
}

// Builds the rest of the queue at once, in view or not. It is const so that panel() can call it:
// the queue is reached through a pointer, and the lists change through the queue's closures.
void LumivaneWindow::buildPendingPanels() const
{
    if (m_panelQueue)
        m_panelQueue->buildAll();
}

// Also false before InitParameterControls has made the queue, so false alone does not mean that
// the panels exist.
bool LumivaneWindow::hasPendingPanels() const
{
    return m_panelQueue && !m_panelQueue->isEmpty();
}

// Follows the catalogue's order, not the order of building, because buildCataloguePanel inserts
// each panel at its place.
QStringList LumivaneWindow::builtPanels() const
{
    QStringList identifiers;
    for (QWidget* panel : m_panels)
        if (auto* control = qobject_cast<ControlPanel*>(panel))
            identifiers << control->identifier();
    return identifiers;
}

// The widest size hint plus room for two scroll bars: a hint of 300 with a bar of 15 gives 330.
// Zero means that no panel asks for any width, and widenDockForPanels then does nothing.
int LumivaneWindow::panelsWidth() const
{
    int widest = 0;
    for (QWidget* panel : m_panels)
        widest = std::max(widest, panel->sizeHint().width());
    return widest > 0 ? widest + 2 * style()->pixelMetric(QStyle::PM_ScrollBarExtent) : 0;
}

// The first show sets the idle building going, and start is called again at each later show. With
// panels pending the widening waits for placeLatePanels, so that the dock is measured with them in
// it.
void LumivaneWindow::showEvent(QShowEvent* event)
{
    FilterWindow::showEvent(event);
    if (m_panelQueue)
        m_panelQueue->start();
    if (!hasPendingPanels())
        widenDockForPanels();
}

// m_dockWidenedTo holds the widest width asked for so far. After a request of 330 a user may
// narrow the dock to 280: another call with 330 returns at once, while a new panel that needs 360
// widens it again.
void LumivaneWindow::widenDockForPanels()
{
    // With the panels there, so that no slider's value is cut off; a user's
    // narrower dock stays unless a wider panel comes.
    const int width = panelsWidth();
    if (!m_dockMaster || width <= m_dockWidenedTo)
        return;
    m_dockWidenedTo = width;
    // Waits one turn of the event loop, then compares with the dock's width at that moment and
    // only ever makes it wider. The window is the context, so the call is dropped if the window
    // goes first.
    QTimer::singleShot(0, this, [this, width] {
        if (m_dockMaster->dockDimension(DockSide::DockRight) < width)
            m_dockMaster->setDockDimension(DockSide::DockRight, width);
    });
}

// Can be slow at its first use, as one missing name builds the whole queue. Use builtPanel where a
// panel not made yet may count as absent. The result is null for a name that no builder produced.
ControlPanel* LumivaneWindow::panel(const QString& identifier) const
{
    // A panel still to come is made now, with the others waiting.
    if (!m_panelsByName.contains(identifier))
        buildPendingPanels();
    return builtPanel(identifier);
}

// An unknown name gives a null entry, and the cast of null is null, so callers need one test for
// both cases.
ControlPanel* LumivaneWindow::builtPanel(const QString& identifier) const
{
    return qobject_cast<ControlPanel*>(m_panelsByName.value(identifier));
}

// The container in the right dock that a new panel starts in: the upper group or the lower one.
// Null without a panel master, and the panel then starts without a parent.
QWidget* LumivaneWindow::panelParent(bool top) const
{
    return m_panelMaster ? m_panelMaster->panelContainer(top ? DockTopRight : DockBottomRight) : nullptr;
}

// Must be given the same top value as panelParent, so that a panel is added to the group whose
// container it was made in. Without a panel master the panel exists but is in no dock.
void LumivaneWindow::placePanel(ControlPanel* panel, bool top)
{
    if (m_panelMaster)
        m_panelMaster->addPanel(panel, top ? DockTopRight : DockBottomRight);
}

// Gives the roll-up a name that can be found again: the identifier Focus becomes
// RollUpControlFocus.
BFRollUpControl* LumivaneWindow::createRollUp(const QString& title, const QString& identifier,
                                              const RollUpOptions& options)
{
    BFRollUpControl* rollUp = addRollUp(title, identifier, options);
    rollUp->setObjectName(QStringLiteral("RollUpControl") + identifier);
    return rollUp;
}

// The toggle key is a parameter key, so the switch in the header is a value of the edit like the
// sliders below it.
BFRollUpControl* LumivaneWindow::createToggledRollUp(const QString& title, const QString& identifier, int toggleKey,
                                                     const QString& toggleToolTip)
{
    RollUpOptions options;
    options.hasToggle = true;
    options.toggleKey = toggleKey;
    options.toggleToolTip = toggleToolTip;
    return createRollUp(title, identifier, options);
}

// Wraps a finished roll-up in a panel of the lower group. The roll-up must not be null, which
// createStripPanel checks before it calls. The others build theirs as an argument of this call, so
// the roll-up is complete before the panel exists.
ControlPanel* LumivaneWindow::addRollUpPanel(const QString& title, const QString& identifier, BFRollUpControl* rollUp,
                                             bool expanded, bool restore)
{
    auto* panel = new ParameterControlPanel(this, identifier, title, panelParent(false), expanded, restore);
    // The roll-up was made before its panel; from here the panel's container owns it.
    rollUp->setParent(panel->container());
    rollUp->addSpacing(7);
    panel->setContentWidget(rollUp);
    // The roll-up's header, with its switch if it has one, moves out of the content and into the
    // panel's control bar.
    panel->setControlBarWidget(rollUp->headerWidget());
    placePanel(panel, false);
    return panel;
}

// A rule between two groups of a roll-up: a preset group or a titled
// section just before. Null when the roll-up ends otherwise.
static QWidget* addDividerAfterGroup(BFRollUpControl* rollUp)
{
    if (!StandardGroupBox::endsWithGroupBox(rollUp->contentLayout()))
        return nullptr;
    // Has no parent until addWidget takes it. It is returned so that a preset box can show and
    // hide it together with itself.
    QWidget* divider = createHorizontalDivider(nullptr);
    rollUp->addWidget(divider);
    return divider;
}

StandardGroupBox* LumivaneWindow::addSection(const QString& title, BFRollUpControl* rollUp)
{
    StandardGroupBox* section = addGroupBox(title, rollUp, false, true, true);
    // A null section is passed on to the caller, and addRows then takes its other path and lets
    // the preset box lay the rows out.
    if (section)
        if (QLayout* layout = section->contentWidget()->layout())
            layout->setSpacing(2);
    return section;
}

// Makes a preset group at the end of the roll-up. The rule goes in first so that it stands above
// the box, and it is added only when the roll-up already ends in a group, so a first box gets
// none.
PresetGroupbox* LumivaneWindow::addPresetGroupbox(const char* key, const QString& title, const QString& toolTip,
                                                  const QString& identifier, BFRollUpControl* rollUp)
{
    auto* box = new PresetGroupbox(parameterKey(key), fourCharCode("PRds"), this, title, toolTip, identifier, 1, 1,
                                   false);
    // Two preset groups in a row are set apart by a rule, shown with the box.
    if (QWidget* divider = addDividerAfterGroup(rollUp))
        box->setDivider(divider);
    registerParameterControl(box, true);
    rollUp->addWidget(box);
    // The list lets the window reach the preset groups together, whichever panel they are in.
    m_presetGroupboxes.append(box);
    return box;
}

// Built with the window and placed in the upper group. It lays out three rows by hand: a slider, a
// picklist bound to a parameter, and a plain picklist for the process version that is tied to two
// parameters through a signaller.
ControlPanel* LumivaneWindow::createOverallIntensityPanel()
{
    auto* panel = new ControlPanel(QStringLiteral("Overall Intensity"), tr("Overall Intensity"), panelParent(true), true, true);
    // One width for the three rows, taken from the widest translated label, so that their controls
    // line up.
    const int labelWidth = maxLabelWidth(labelsOf({ "Overall Intensity", "Blend Base", "Process Version" }));
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->setSpacing(0);
    layout->setContentsMargins(10, 0, 0, 0);

    auto* intensity = new IntSliderControl(
        fourCharCode("OvIn"), tr("Overall Intensity"),
        tr("The strength of the combined layer adjustments on your image. Lower this slider for a more subtle "
           "effect."),
        0, 100, labelWidth);
    registerParameterControl(intensity, true);
    layout->addWidget(intensity);

    m_blendBaseControl = new PicklistParameterControl(
        fourCharCode("BnBW"), tr("Blend Base"),
        tr("Use either the color image or the default black & white image as the basis for blending the overall "
           "intensity"),
        this);
    // The items carry true and false as their values, which are what the parameter takes. The
    // doubled ampersand shows as a single one, where one alone would mark a shortcut letter.
    m_blendBaseControl->addItem(true, tr("Black && White"));
    m_blendBaseControl->addItem(false, tr("Color"));
    m_blendBaseControl->setLabelColumn(labelWidth);
    registerParameterControl(m_blendBaseControl, true);
    auto* blendRow = new QHBoxLayout;
    blendRow->setSpacing(0);
    blendRow->setContentsMargins(0, 0, 0, 0);
    blendRow->addWidget(m_blendBaseControl);
    layout->addLayout(blendRow);

    const QString versionTip = tr("Select an older process version for backwards compatibility with previous "
                                  "versions of certain processing algorithms, or select the latest version for the "
                                  "latest processing");
    auto* versionRow = new QHBoxLayout;
    versionRow->setSpacing(4);
    versionRow->setContentsMargins(0, 0, 0, 0);
    auto* versionLabel = new QLabel(tr("Process Version"));
    versionLabel->setFixedWidth(labelWidth);
    versionLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    versionLabel->setContentsMargins(0, 0, 6, 0);
    versionLabel->setToolTip(versionTip);
    m_processVersionPicklist = new PicklistWidget;
    m_processVersionPicklist->setObjectName(QStringLiteral("processVersionPicklist"));
    m_processVersionPicklist->setToolTip(versionTip);
    // Each item carries its version number as data, so the code finds a version by number and does
    // not depend on the position in the list.
    for (int version = 1; version <= 4; ++version)
        m_processVersionPicklist->addItem(processVersionText(version), version);
    // Set before the picklist is connected below, so this first choice does not reach
    // onProcessEngineVersionEdited.
    m_processVersionPicklist->setCurrentIndex(m_processVersionPicklist->findData(4));
    versionRow->addWidget(versionLabel);
    versionRow->addWidget(m_processVersionPicklist);
    versionRow->addStretch();
    layout->addLayout(versionRow);

    // The picklist is not a parameter control, so this hidden one stands in for it: it is
    // registered for both keys and reports their changes. A user's choice takes the one slot, a
    // change from the edit the other.
    m_processVersionSignaller = new ParameterControlSignaller({ fourCharCode("DPbv"), fourCharCode("DPve") });
    // Owned by the content and hidden, as it has nothing to show and is in no layout.
    m_processVersionSignaller->setParent(content);
    m_processVersionSignaller->hide();
    registerParameterControl(m_processVersionSignaller, false);
    connect(m_processVersionPicklist, &PicklistWidget::currentIndexEdited, this,
            &LumivaneWindow::onProcessEngineVersionEdited);
    connect(m_processVersionSignaller, &ParameterControlSignaller::valueSignalled, this,
            &LumivaneWindow::onProcessEngineVersionSignalled);

    panel->setContentWidget(content);
    // Always open: no expander, and Collapse All leaves it open too.
    panel->setCollapsible(false);
    placePanel(panel, true);
    return panel;
}

// Built with the window, as its tools are taken up by the rest of it. The panel is filled with its
// tools before it is placed in the upper group.
ControlPanel* LumivaneWindow::CreateToolbarPanel()
{
    logStartupTiming("LumivaneWindow::InitParameterControls Before CreateToolbarPanel");
    auto* toolbar = new ToolbarControlPanel(QStringLiteral("Toolbar"), tr("Toolbar"), panelParent(true), false);
    toolbar->setIconSize(QSize(20, 20));
    toolbar->setExpandsWithAll(false);
    toolbar->setSoloEnabled(false);
    m_toolbarPanel = toolbar;
    // The toolbar's tools and the other in-preview pickers take turns over
    // the preview, whichever of those panels are made yet.
    connect(toolbar, &ControlPanel::expandedChanged, this, &LumivaneWindow::OnToolbarToggled);
    // A hidden tool bar keeps no tool open.
    connect(toolbar, &ControlPanel::shownChanged, toolbar, [toolbar](bool shown, bool) {
        if (!shown && toolbar->isExpanded())
            toolbar->setExpanded(false, true);
    });
    // The crop tools, the spacer and Spot Heal, then the brush last.
    addGeometryTools(toolbar);
    addBrushTool(toolbar);
    placePanel(toolbar, true);
    logStartupTiming("LumivaneWindow::InitParameterControls After CreateToolbarPanel");
    logStartupTiming("FilterWindow::InitControls After Toolbar");
    return toolbar;
}

// Also registers the white balance picker's command. Until this panel is built the command does
// not exist, which is why panelCommands lists it for Basic.
ControlPanel* LumivaneWindow::createBasicPanel()
{
    m_basicPanel = new BasicPanel(this, mediaItemsModel(), m_autoManager, panelParent(false));
    placePanel(m_basicPanel, false);
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QString picker = kWhiteBalancePicker;
    // The action that the manager returns is the one to connect, and the new one passed in is not
    // used after that. With no action returned the panel is made all the same, without the
    // command.
    if (QAction* action = shortcuts->addWindowAction(picker, tr("Select White Balance Neutral"),
                                                     { QKeySequence(Qt::CTRL + Qt::Key_W) },
                                                     new QAction(tr("Select White Balance Neutral"), this))) {
        shortcuts->setDefaultCategory(picker, { tr("Tools") });
        addAction(action);
        connect(action, &QAction::triggered, this, [this] {
            if (!m_basicPanel)
                return;
            // The panel is opened before the pick begins, so that the user sees the control that
            // receives the result.
            if (!m_basicPanel->isExpanded())
                m_basicPanel->setExpanded(true, true);
            m_basicPanel->beginWhiteBalancePicker();
        });
        m_whiteBalancePickerAction = action;
    }
    return m_basicPanel;
}

// The models are set before the panel is placed. When the window has no presets that step is left
// out and the panel comes without them.
ControlPanel* LumivaneWindow::createSharpeningPanel()
{
    m_sharpeningPanel = new SharpeningPanel(this, panelParent(false));
    if (m_presets)
        m_sharpeningPanel->setModels(mediaItemsModel(), m_presets->editor(),
                                     presetManager<SharpeningPresetManager>(m_presets));
    placePanel(m_sharpeningPanel, false);
    return m_sharpeningPanel;
}

// Follows the same steps as the Sharpening panel, with its own kind of preset manager.
ControlPanel* LumivaneWindow::createNoiseReductionPanel()
{
    m_noiseReductionPanel = new NoiseReductionPanel(this, panelParent(false));
    if (m_presets)
        m_noiseReductionPanel->setModels(mediaItemsModel(), m_presets->editor(),
                                         presetManager<NoiseReductionPresetManager>(m_presets));
    placePanel(m_noiseReductionPanel, false);
    return m_noiseReductionPanel;
}

// Puts together a panel that depends on several others: the filter mode, the brush, the
// eyedropper, the presets and the layers. What may not exist yet is looked up later, at a pick or
// on the next turn of the event loop.
ControlPanel* LumivaneWindow::createColorPanel()
{
    // The same setting that brings the Strips panel; off unless it is stored.
    const bool showMaster = QSettings().value(QStringLiteral("Debug/ShowStripTab"), false).toBool();
    const QStringList labels = labelsOf({ "Density", "Cool/Warm", "Color" });
    auto* filterColor = new DynamicColorControl(fourCharCode("CFfc"), tr("Color"),
                                                tr("Color of a simulated filter in front of the lens"),
                                                maxLabelWidth(labels));
    installColorEditorTools();
    auto* panel = new ColorPanel(this, filterColor, new ColorConverterControl(fourCharCode("BWcc")), showMaster,
                                 panelParent(false));
    // The panel follows the filter mode: black and white shows the
    // sensitivities instead of the detailed adjustments.
    auto* mode = new ParameterControlSignaller({ fourCharCode("FiMO") });
    mode->setParent(panel);
    mode->hide();
    registerParameterControl(mode, false);
    connect(mode, &ParameterControlSignaller::valueSignalled, panel,
            [panel](int, const QVariant& value) { panel->setFilterMode(value.toInt()); });
    // False takes the handler's plain picked hue; the Defringe panel passes true and gets the hue
    // of the lightness, chroma and hue reading.
    panel->setHuePicker(huePicker(this, panel, false));
    // The brush's colour ranges and the colour editor's edits pass between
    // the mask tools and this panel.
    connectColorPanelToBrush(panel);
    // The colour editor's presets, and the overlay of what its active edit
    // selects; the layers come with the layout, after the panels.
    panel->colorEditor()->setPresets(m_presets ? m_presets->editor() : nullptr,
                                     presetManager<ColorEditPresetManager>(m_presets));
    // m_layersPanel is read when the timer fires, not now. The panel is the context object, so
    // nothing runs if it is gone by then.
    QTimer::singleShot(0, panel, [this, panel] {
        panel->colorEditor()->setModels(mediaItemsModel(), m_layersPanel ? m_layersPanel->layersModel() : nullptr);
    });
    placePanel(panel, false);
    return panel;
}

// The panel is given its browser as a function, so it can open the dialog without knowing the
// class.
ControlPanel* LumivaneWindow::createLUTPanel()
{
    auto* panel = new LUTPanel(this, mediaItemsModel(), presetManager<LUTPresetManager>(m_presets), panelParent(false));
    // Browse shows the LUTs rendered on the current image.
    panel->setBrowser([](const ImageMediaItem& image, LUTPresetManager* manager, QWidget* parent) {
        // The dialog lives on the stack and exec blocks until it is closed, so the results have to
        // be copied into the outcome before the function returns.
        LUTBrowser browser(image, manager, parent);
        LUTPanel::BrowseOutcome outcome;
        outcome.accepted = browser.exec() == QDialog::Accepted;
        // Filled in after a cancel too; the receiver has to look at accepted before it acts on the
        // id.
        outcome.currentPresetId = browser.currentPresetId();
        outcome.importRequested = browser.importRequested();
        return outcome;
    });
    LUTImportDialogs::installOn(*panel);
    placePanel(panel, false);
    return panel;
}

// Makes the texture browser, with its on-image handle, together with the panel. Until this runs
// m_textureBrowser is not set by this code, and a paste finds no panel picking at random.
ControlPanel* LumivaneWindow::createOverlayPanel()
{
    auto* panel = new OverlayPanel(this, mediaItemsModel(), panelParent(false));
    TextureBrowser* browser = createTextureBrowser();
    // The same object is passed for both parts that the panel asks for.
    panel->setBrowser(browser, browser);
    // The slots start from their defaults before the current edit reaches
    // them (a panel made on an idle turn is given it right after this).
    panel->resetTextureSelections();
    connect(this, &FilterWindow::itemInvalidated, panel, &OverlayPanel::itemInvalidated);
    // The panel relays the browser's placing in the preview and its picking
    // of the protected point alike: both work on the untransformed picture.
    connect(panel, &OverlayPanel::inPreviewChanged, this, &LumivaneWindow::onOverlayInPreviewChanged);
    // The layers panel comes with the layout, after the panels.
    QTimer::singleShot(0, panel, [this, panel] {
        LayersTableModel* layers = m_layersPanel ? m_layersPanel->layersModel() : nullptr;
        // A window without a layers model leaves both signals unconnected, so a request of the
        // panel for a new layer has no effect there.
        if (!layers)
            return;
        connect(layers, &LayersTableModel::aboutToInsertLayer, panel, &OverlayPanel::onAboutToInsertLayer);
        // The layer made for an overlay says what it is for.
        connect(panel, &OverlayPanel::appendLayer, layers,
                [layers] { layers->appendLayer(false, tr("Overlays")); });
    });
    placePanel(panel, false);
    return panel;
}

ControlPanel* LumivaneWindow::createLensCorrectionPanel()
{
    BaseGraphicsApplication* application = BaseGraphicsApplication::app();
    // Without an application object the profiles come from SourceLensCorrection. If the
    // application is there but has none, that source is not tried, and the log line below is
    // written.
    LensProfileManager* profiles =
        application ? application->lensProfileManager() : SourceLensCorrection::lensProfileManager();
    if (!profiles)
        LogToConsole(QStringLiteral("LumivaneWindow: no lens profile library; the lens panel offers manual "
                                    "corrections only"));
    auto* panel = new LensCorrectionPanel(this, profiles, panelParent(false));
    panel->setModels(mediaItemsModel(), m_presets ? m_presets->editor() : nullptr,
                     presetManager<LensPresetManager>(m_presets));
    placePanel(panel, false);
    return panel;
}

// Unlike the Sharpening panel this one is given its context even without presets, with null for
// the editor and both managers.
ControlPanel* LumivaneWindow::createDefringePanel()
{
    auto* panel = new DefringePanel(this, panelParent(false));
    panel->setHuePicker(huePicker(this, panel, true));
    panel->setPresetContext(mediaItemsModel(), m_presets ? m_presets->editor() : nullptr,
                            presetManager<DefringePresetManager>(m_presets),
                            presetManager<DefringeColorPresetManager>(m_presets));
    placePanel(panel, false);
    return panel;
}

// The panel brings its own preset group and so does not pass through addPresetGroupbox; that is
// why the group is put in the window's list by hand. The minder and the preview are looked up when
// they are used and may be null.
ControlPanel* LumivaneWindow::createVignettePanel()
{
    m_vignettePanel = new VignettePanel(this, panelParent(false));
    // Its preset group lists its set again after an import, as the others do.
    m_presetGroupboxes.append(m_vignettePanel->presetGroupbox());
    connect(this, &FilterWindow::itemInvalidated, m_vignettePanel, &VignettePanel::itemInvalidated);
    // The centre is picked on the untransformed picture.
    connect(m_vignettePanel, &VignettePanel::pickingCenterChanged, this, [this](bool picking) {
        if (TransformMinder* minder = transformMinder())
            minder->toolActiveChanged(QStringLiteral("Vignette"), picking);
    });
    // Showing the original pauses a pick of the centre.
    if (BaseGraphicsApplication* app = BaseGraphicsApplication::app())
        connect(app, &BaseGraphicsApplication::ShowOriginalActivatedChanged,
                m_vignettePanel->centerControl()->pickButton(), &CenterPickButton::setPickingPaused);
    // The centre marker rides on the preview image, hidden until shown.
    if (MainWidget* area = previewArea())
        area->addToolItem(m_vignettePanel->centerMarker());
    placePanel(m_vignettePanel, false);
    return m_vignettePanel;
}

// CreateToneTab runs first, as an argument, and addRollUpPanel then takes the finished roll-up
// over.
ControlPanel* LumivaneWindow::createTonePanel()
{
    ControlPanel* panel = addRollUpPanel(tr("Tone Curve"), QStringLiteral("Tone Curve"), CreateToneTab(), false, true);
    panel->registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_5));
    return panel;
}

// Holds two preset groups, the tone curves and split toning. There is one curve for black and
// white and one for colour; both follow the edit, and the filter mode decides which is seen.
BFRollUpControl* LumivaneWindow::CreateToneTab()
{
    logStartupTiming("LumivaneWindow::InitParameterControls Before Tone curve ");
    BFRollUpControl* rollUp =
        createToggledRollUp(tr("Tone Curve"), QStringLiteral("Tone Curve"), fourCharCode("TCen"),
                            tr("Enable Tone Curve processing"));
    PresetGroupbox* tone =
        addPresetGroupbox("PRto", tr("Tone"), tr("Select the preset for the tone"), QStringLiteral("Tone"), rollUp);
    m_grayToneCurveControl = new ToneCurveControl(true);
    m_colorToneCurveControl = new ToneCurveControl(false);
    // Both curves are registered and added to the same preset box, so a preset reaches the hidden
    // one as well.
    for (ToneCurveControl* curve : { m_grayToneCurveControl, m_colorToneCurveControl }) {
        registerParameterControl(curve, false);
        tone->addControl(curve, true, true);
        // Looks the preview up each time the signal comes, so the curve can be built before there
        // is one.
        connect(curve, &ToneCurveControl::ChangeShowOriginal, this, [this](bool showOriginal) {
            if (MainWidget* area = previewArea())
                area->setShowOriginal(showOriginal);
        });
    }
    // Colour is the starting view. The signaller below reports a change of mode, and
    // placeLatePanels applies the mode in force to panels that were built after it was set.
    m_grayToneCurveControl->hide();
    PresetGroupbox* split = addPresetGroupbox("PRcz", tr("Split Toning"), tr("Select the preset for split toning"),
                                              QStringLiteral("SplitToning"), rollUp);
    m_splitToningControl = new SplitToning;
    // One signaller serves two listeners. Slots run in the order they were connected, so split
    // toning has the new mode before the window's onFilterModeChanged runs.
    m_filterModeSignaller = new ParameterControlSignaller({ fourCharCode("FiMO") });
    m_filterModeSignaller->setParent(rollUp);
    m_filterModeSignaller->hide();
    registerParameterControl(m_filterModeSignaller, false);
    connect(m_filterModeSignaller, &ParameterControlSignaller::valueSignalled, m_splitToningControl,
            &SplitToning::onValueSignalled);
    connect(m_filterModeSignaller, &ParameterControlSignaller::valueSignalled, this,
            [this](int, const QVariant& value) { onFilterModeChanged(value); });
    registerParameterControl(m_splitToningControl, false);
    split->addControl(m_splitToningControl, true, true);
    logStartupTiming("LumivaneWindow::InitParameterControls After Tone curve ");
    return rollUp;
}

// Without the debug setting CreateStripTab returns null, and so does this; the catalogue then
// records no panel and the place stays empty.
ControlPanel* LumivaneWindow::createStripPanel()
{
    BFRollUpControl* rollUp = CreateStripTab();
    return rollUp ? addRollUpPanel(tr("Strips"), QStringLiteral("Strips"), rollUp, false, true) : nullptr;
}

// Makes developer controls, and only with the debug setting. The closing timing mark is written in
// either case.
BFRollUpControl* LumivaneWindow::CreateStripTab()
{
    logStartupTiming("LumivaneWindow::InitParameterControls Before Strip ");
    BFRollUpControl* rollUp = nullptr;
    if (QSettings().value(QStringLiteral("Debug/ShowStripTab"), false).toBool()) {
        rollUp = createRollUp(tr("Strips"), QStringLiteral("Strips"), RollUpOptions());
        const int labelWidth = maxLabelWidth({ QStringLiteral("Magentas"), QStringLiteral("Yellows"),
                                               QStringLiteral("Clarity Sigma Max") });
        rollUp->addWidget(new QLabel(QStringLiteral("Parameter Range")));
        // A plain slider, not a parameter control: it is not registered, so its value is no part
        // of the edit. It changes the ranges of other sliders through ParaRangeControls.
        m_parameterRangeSlider = new QSlider(Qt::Horizontal);
        m_parameterRangeSlider->setObjectName(QStringLiteral("parameterRangeSlider"));
        m_parameterRangeSlider->setRange(20, 100);
        // Starts at the full range, and is set before the connection below so that it sends
        // nothing while the panel is being built.
        m_parameterRangeSlider->setValue(100);
        m_parameterRangeSlider->setTickInterval(20);
        m_parameterRangeSlider->setTickPosition(QSlider::TicksBothSides);
        rollUp->addWidget(m_parameterRangeSlider);
        connect(m_parameterRangeSlider, &QSlider::valueChanged, this, &LumivaneWindow::ParaRangeControls);
        static const ControlRow rows[] = {
            { "CCeh", Kind::Double, "Extra Highlights", "Extra Highlights for Exposure", 1, 2, 0.01, 0, 0, 0 },
            { "CCf1", Kind::Int, "Clarity Sigma Min", "Min spatial sigma for Clarity", 0, 200, 0, 0, 0, 0 },
            { "CCf2", Kind::Int, "Clarity Sigma Max", "Max spatial sigma for Clarity", 0, 200, 0, 0, 0, 0 },
            { "CCf3", Kind::Double, "Clarity Color Min", "Min color sigma for Clarity", 0, 1, 0.01, 0, 0, 0 },
            { "CCf4", Kind::Double, "Clarity Color Max", "Max color sigma for Clarity", 0, 1, 0.01, 0, 0, 0 },
            { "CCf5", Kind::Int, "Clarity Gain Min", "Min sharpening gain for Clarity", 0, 200, 0, 0, 0, 0 },
            { "CCf6", Kind::Int, "Clarity Gain Max", "Max sharpening gain for Clarity", 0, 200, 0, 0, 0, 0 },
        };
        // Developer texts, left untranslated.
        for (const ControlRow& row : rows) {
            // Does by hand what addRows would do, because these rows have neither a section nor a
            // preset box and go straight into the roll-up.
            ParameterControl* control = makeControl(row, labelWidth);
            registerParameterControl(control, true);
            rollUp->addWidget(control);
        }
        auto* colorSystem =
            new PicklistParameterControl(fourCharCode("CGcs"), QStringLiteral("Color System:"),
                                         QStringLiteral("Color System Help"), this);
        colorSystem->addItem(fourCharCode("CGad"), QStringLiteral("Additive"));
        colorSystem->addItem(fourCharCode("CGsu"), QStringLiteral("Subtractive"));
        registerParameterControl(colorSystem, true);
        rollUp->addWidget(colorSystem);
        // Three dye strips: a switch and a colour on one row, then the six
        // colours' sliders.
        static const struct
        {
            // Three letters to which the number of the strip is added: CFr with strip 1 gives the
            // key CFr1.
            const char* prefix;
            const char* label;
            const char* toolTip;
        } channels[] = {
            { "CFr", "Reds", "Reds Help" },     { "CFy", "Yellows", "Colors Help" },
            { "CFg", "Greens", "Colors Help" }, { "CFc", "Cyans", "Colors Help" },
            { "CFb", "Blues", "Colors Help" },  { "CFm", "Magentas", "Colors Help" },
        };
        // Each round adds a switch, a colour and six sliders, so the three strips make 24
        // controls.
        for (int strip = 1; strip <= 3; ++strip) {
            const QByteArray number = QByteArray::number(strip);
            auto* row = new QHBoxLayout;
            row->setContentsMargins(0, 0, 0, 0);
            auto* enable = new CheckboxControl(parameterKey(QByteArray("CFs" + number).constData()),
                                               QStringLiteral("Enable Dye %1").arg(strip),
                                               QStringLiteral("Dye Color Help Help"));
            auto* colour = new ColorControl(parameterKey(QByteArray("CFd" + number).constData()),
                                            QStringLiteral("Dye Color %1:").arg(strip), QStringLiteral("Dye Color Help"),
                                            true);
            registerParameterControl(enable, true);
            registerParameterControl(colour, true);
            row->addWidget(enable);
            row->addWidget(colour);
            // The row layout has no parent until it is added here; the roll-up then owns it.
            rollUp->addLayout(row);
            for (const auto& channel : channels) {
                // The row below points into these bytes, so they have to stay alive until
                // makeControl has turned the key into a number.
                const QByteArray key = channel.prefix + number;
                const ControlRow slider { key.constData(), Kind::Int, channel.label, channel.toolTip, -200, 200, 0, 0, 0, 0 };
                ParameterControl* control = makeControl(slider, labelWidth);
                registerParameterControl(control, true);
                rollUp->addWidget(control);
            }
        }
    }
    logStartupTiming("LumivaneWindow::InitParameterControls After Strip ");
    return rollUp;
}

ControlPanel* LumivaneWindow::createFocusPanel()
{
    ControlPanel* panel = addRollUpPanel(tr("Focus"), QStringLiteral("Focus"), CreateFocusTab(), false, true);
    panel->registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_9));
    return panel;
}

// One preset box follows both sections. Sharpen and Blur are added in separate statements, and
// that order is the order on screen.
BFRollUpControl* LumivaneWindow::CreateFocusTab()
{
    BFRollUpControl* rollUp =
        createToggledRollUp(tr("Focus"), QStringLiteral("Focus"), fourCharCode("FOen"), tr("Enable Focus processing"));
    PresetGroupbox* box = addPresetGroupbox("PRfo", QString(), tr("Select the preset for the focus tab"),
                                            QStringLiteral("Focus"), rollUp);
    // The order of the rows matters: the check box has to stay last, as the call below keeps the
    // last control as m_sharpenBrightnessOnlyControl.
    static const ControlRow sharpen[] = {
        { "CFsa", Kind::Double, QT_TR_NOOP("Amount"),
          QT_TR_NOOP("Amount to apply unsharp masking"), 0, 100, 1, 0, 0, 0 },
        { "CFsr", Kind::Double, QT_TR_NOOP("Radius"),
          QT_TR_NOOP("Radius for unsharp masking (relative to image size, rather than in pixels)"), 1, 100, 1, 0, 0,
          0 },
        { "CFst", Kind::Double, QT_TR_NOOP("Threshold"), QT_TR_NOOP("Threshold for unsharp masking"), 0, 100, 1, 0, 0,
          0 },
        { "CFsl", Kind::Check, QT_TR_NOOP("Sharpen Brightness Only"),
          QT_TR_NOOP("Preserve color by sharpening only the brightness channel"), 0, 0, 0, 0, 0, 0 },
    };
    static const ControlRow blur[] = {
        { "CFbo", Kind::Int, QT_TR_NOOP("Opacity"),
          QT_TR_NOOP("Visibility of the blurring effect"), 0, 100, 0, 0, 0, 0 },
        { "CFbr", Kind::Double, QT_TR_NOOP("Radius"),
          QT_TR_NOOP("Distance that features are smeared (relative to image size, rather than in pixels)"), 1, 100, 1,
          0, 0, 0 },
        { "CFlb", Kind::Int, QT_TR_NOOP("Lens Warp"),
          QT_TR_NOOP("Amount the lens blurs the edges of the image relative to the center"), 0, 100, 0, 0, 0, 0 },
    };
    // The label width is measured from the three slider labels alone; the check box carries a
    // longer text that would widen the column for nothing.
    m_sharpenBrightnessOnlyControl = addRows(this, { sharpen[0], sharpen[1], sharpen[2], sharpen[3] },
                                             addSection(tr("Sharpen"), rollUp), box,
                                             maxLabelWidth(labelsOf({ "Amount", "Radius", "Threshold" })))
                                         .last();
    addRows(this, { blur[0], blur[1], blur[2] }, addSection(tr("Blur"), rollUp), box,
            maxLabelWidth(labelsOf({ "Opacity", "Radius", "Lens Warp" })));
    return rollUp;
}

// The whole roll-up is built even when the preference is off, so the grain controls are registered
// and follow the edit; the panel is only made unavailable.
ControlPanel* LumivaneWindow::createGrainPanel()
{
    ControlPanel* panel = addRollUpPanel(tr("Grain"), QStringLiteral("Grain"), CreateGrainTab(), false, true);
    // Read again, as this may run long after InitParameterControls stored the same preference and
    // it may have changed since.
    const bool disabled =
        !grainEnabledPreference();
    m_grainPanelDisabled = disabled;
    panel->setAvailable(!disabled);
    // The renders leave the grain out from the start too.
    DisplayParams::setGrainAllowed(!disabled);
    panel->registerShortcut(QKeySequence(Qt::CTRL + Qt::Key_0));
    return panel;
}

// Adds its parts from top to bottom: the overall strength directly in the preset box, then the
// sections Amount, Type and Size, and at the end two controls without a visible place. All of them
// are followed by the one box.
BFRollUpControl* LumivaneWindow::CreateGrainTab()
{
    BFRollUpControl* rollUp =
        createToggledRollUp(tr("Grain"), QStringLiteral("Grain"), fourCharCode("CGeg"), tr("Enable Grain processing"));
    static const ControlRow strength[] = {
        { "CGst", Kind::Double, QT_TR_NOOP("Overall Grain Strength"),
          QT_TR_NOOP("Affects grain visibility in all areas"),
          0, 200, 1, 0, 0, 0 },
    };
    static const ControlRow amount[] = {
        { "CGsh", Kind::Double, QT_TR_NOOP("Shadow"), QT_TR_NOOP("Visibility of density variations in shadows"), 0, 100,
          1, 0, 0, 0 },
        { "CGmi", Kind::Double, QT_TR_NOOP("Midtone"), QT_TR_NOOP("Visibility of density variations in midtones"), 0,
          100, 1, 0, 0, 0 },
        { "CGhi", Kind::Double, QT_TR_NOOP("Highlight"),
          QT_TR_NOOP("Visibility of density variations in highlights"), 0,
          100, 1, 0, 0, 0 },
    };
    // Color Variation has to stay at index 1, where the call below picks it out for
    // m_grainColorVariationControl.
    static const ControlRow type[] = {
        { "CGgo", Kind::Int, QT_TR_NOOP("Roughness"), QT_TR_NOOP("Controls the sharpness of grain edges"), 0, 100, 0, 0,
          0, 0 },
        { "CGgc", Kind::Int, QT_TR_NOOP("Color Variation"),
          QT_TR_NOOP("Controls how much hue and saturation change"), 0,
          100, 0, 0, 0, 0 },
        { "BWpu", Kind::Double, QT_TR_NOOP("Push Processing"),
          QT_TR_NOOP("Increases contrast and grain.  Slightly loses detail."), 0, 3, 0.1, 0.01, 0.1, 0.5 },
    };
    static const ControlRow size[] = {
        { "CGau", Kind::Check, QT_TR_NOOP("Automatic"),
          QT_TR_NOOP("When on, grain size is determined from the film format and image size"), 0, 0, 0, 0, 0, 0 },
        { "CGsr", Kind::Double, QT_TR_NOOP("Relative Size"),
          QT_TR_NOOP("Nudges the grain size that is determined from film format and image size"), 0.2, 5, 0.1, 0.01,
          0.1, 0.5 },
        { "CGsa", Kind::Double, QT_TR_NOOP("Pixel Size"),
          QT_TR_NOOP("Diameter of the density variations (in pixels), independent of film format or image size"), 1,
          15, 0.1, 0.01, 0.1, 0.5 },
    };
    // Not marked for translation, because the user does not see these texts.
    static const ControlRow hidden[] = {
        { "GrMi", Kind::Double, "Grain Midtone Threshold", "Hidden", 0, 1, 0.1, 0, 0, 0 },
        { "GrHi", Kind::Double, "Grain Highlight Threshold", "Hidden", 0, 1, 0.1, 0, 0, 0 },
    };
    PresetGroupbox* box =
        addPresetGroupbox("PRgr", QString(), tr("Select the preset for the grain tab"), QStringLiteral("Grain"), rollUp);
    addRows(this, { strength[0] }, nullptr, box, 0);
    addRows(this, { amount[0], amount[1], amount[2] }, addSection(tr("Amount"), rollUp), box,
            maxLabelWidth(labelsOf({ "Shadow", "Midtone", "Highlight" })));
    const int typeWidth = maxLabelWidth(labelsOf({ "Roughness", "Color Variation", "Push Processing" }));
    m_grainColorVariationControl =
        addRows(this, { type[0], type[1], type[2] }, addSection(tr("Type"), rollUp), box, typeWidth).at(1);
    const int sizeWidth = maxLabelWidth(labelsOf({ "Relative Size", "Pixel Size" }));
    StandardGroupBox* sizeLayout = addSection(tr("Size"), rollUp);
    // The size rows are added in two calls so that the film format list stands between Automatic
    // and Relative Size.
    addRows(this, { size[0] }, sizeLayout, box, sizeWidth);
    auto* format = new PicklistParameterControl(
        fourCharCode("CGff"), tr("Film Format:"),
        tr("Size of the film being simulated (larger format results in smaller grain)"), this);
    format->setObjectName(QStringLiteral("grainPicklist"));
    // The filter names the film formats.
    const LumivaneFilter filter;
    // The same number is the item's value and the key under which the filter finds its name, so
    // the list shows the filter's own wording.
    for (const char* code : { "fiF1", "fiF2", "fiF3" })
        format->addItem(parameterKey(code), filter.ParameterValueText(fourCharCode("CGff"), parameterKey(code)));
    // The section lays the list out and the box only follows it, the same split that addRows makes
    // for its rows.
    addParameterControlToGroup(format, sizeLayout, false);
    box->addControl(format, false, false);
    addRows(this, { size[1], size[2] }, sizeLayout, box, sizeWidth);
    // Never shown: presets set them and the panel's reset takes them back.
    for (ParameterControl* control : addRows(this, { hidden[0], hidden[1] }, nullptr, nullptr, sizeWidth)) {
        // addRows was given neither section nor box, so these controls have no owner yet; the
        // roll-up becomes it.
        control->setParent(rollUp);
        // Needed because a child that was not hidden explicitly is shown together with its parent.
        control->hide();
        box->addControl(control, false, false);
        rollUp->addResetControl(control);
    }
    return rollUp;
}

// Registers its shortcut with an empty sequence, so the command exists for the user to give a key
// to but has none at first.
ControlPanel* LumivaneWindow::createIRPanel()
{
    ControlPanel* panel = addRollUpPanel(tr("IR"), QStringLiteral("IR"), CreateIRTab(), false, true);
    panel->registerShortcut(QKeySequence());
    return panel;
}

BFRollUpControl* LumivaneWindow::CreateIRTab()
{
    BFRollUpControl* rollUp =
        createToggledRollUp(tr("IR"), QStringLiteral("IR"), fourCharCode("IRen"), tr("Enable IR processing"));
    PresetGroupbox* box = addPresetGroupbox("PRir", QString(), tr("Select the preset for infrared conversion"),
                                            QStringLiteral("IR"), rollUp);
    static const ControlRow rows[] = {
        { "IRco", Kind::Int, QT_TR_NOOP("Color Contrast"),
          QT_TR_NOOP("Darken blues (like skies) and brighten greens (like plants)"), 0, 100, 0, 0, 0, 0 },
        { "IRho", Kind::Int, QT_TR_NOOP("Halation Opacity"),
          QT_TR_NOOP("Visibility of the glow around bright areas"), 0,
          100, 0, 0, 0, 0 },
        { "IRhg", Kind::Double, QT_TR_NOOP("Halation Spread"),
          QT_TR_NOOP("Size of the glow around bright areas"), 1, 100,
          1, 0, 0, 0 },
    };
    // Without a section the preset box both follows and lays out the three rows.
    addRows(this, { rows[0], rows[1], rows[2] }, nullptr, box,
            maxLabelWidth(labelsOf({ "Color Contrast", "Halation Opacity", "Halation Spread" })));
    rollUp->addSpacing(7);
    return rollUp;
}

// Receives the value of the developer slider, 20 to 100. At 100 the ranges are whole and at 50
// they are half. With no Basic panel the call does nothing.
void LumivaneWindow::ParaRangeControls(int percent)
{
    // The Basic panel's sliders narrow to the percentage of their ranges.
    if (BasicPanel* basic = basicPanel())
        basic->setSliderRange(percent);
}
