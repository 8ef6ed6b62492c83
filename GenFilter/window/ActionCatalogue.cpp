/*
 * Builds one table of window commands, each with its text, default keys, category and launch
 * kinds, and turns the rows that fit a window into QActions registered with the ShortcutManager.
 * The table is made once and shared, so a row holds no window: its command receives the
 * catalogue's Context when the action is triggered. registerActions filters the rows by launch
 * mode and availability, obtains an action, registers it, connects the command and records the
 * identifier last. Texts stay untranslated in the table and are looked up at registration. Help
 * commands resolve their page through helpAddress, where a stored web address wins over the
 * built-in one.
 */
#include "ActionCatalogue.h"

#include "Analytics.h"
#include "DockMaster.h"
#include "FilterWindow.h"
#include "HelpPageAddresses.h"
#include "IHostAdapter.h"
#include "LogToConsole.h"
#include "LumivaneWindow.h"
#include "MainWidget.h"
#include "MediaItemsModel.h"
#include "MediaItemsSelectionModel.h"
#include "PolygonPreviewControl.h"
#include "SettingsManager.h"
#include "SharedSettings.h"
#include "ShortcutManager.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

namespace {

using Row = ActionCatalogue::Row;
using Context = ActionCatalogue::Context;

// QT_TRANSLATE_NOOP only marks a text for the translation tools and leaves it as it is. The lookup
// happens in registerActions under the same context name, "FilterWindow"; a text marked under
// another context would not be found there and would appear untranslated.
const char* const kOrganizing = QT_TRANSLATE_NOOP("FilterWindow", "Organizing");
const char* const kTools = QT_TRANSLATE_NOOP("FilterWindow", "Tools");
const char* const kNavigating = QT_TRANSLATE_NOOP("FilterWindow", "Navigating");
const char* const kCreative = QT_TRANSLATE_NOOP("FilterWindow", "Creative Editing");
const char* const kTagging = QT_TRANSLATE_NOOP("FilterWindow", "Flag, Rating, and Color");
const char* const kDocks = QT_TRANSLATE_NOOP("FilterWindow", "Docks");
const char* const kFiles = QT_TRANSLATE_NOOP("FilterWindow", "Files, Folders, and Collections");

// Makes a sequence of one chord from modifiers and a key joined with a bitwise or, so key(ctrl |
// shift | Qt::Key_A) is a single press of Ctrl+Shift+A and not a series of keys.
QKeySequence key(int combination)
{
    return QKeySequence(combination);
}

// The selection model of the window's media items, or null when the window has no model, the model
// has no selection model, or that is of another class. The window itself must be set.
MediaItemsSelectionModel* selection(Context& c)
{
    MediaItemsModel* model = c.window->mediaItemsModel();
    return model ? qobject_cast<MediaItemsSelectionModel*>(model->selectionModel()) : nullptr;
}

// Makes a command that serves two selections. Which one it acts on is decided at each trigger: a
// running polygon tool takes the command for its points, otherwise it goes to the media items.
std::function<void(Context&)> onSelection(void (MediaItemsSelectionModel::*command)(),
                                          void (PolygonPreviewControl::*onPoints)())
{
    // Both member pointers are captured by value, since the command outlives this call in the
    // shared table. An empty runningPolygonTool counts as no tool; it is tested first because
    // calling an empty std::function throws.
    return [command, onPoints](Context& c) {
        if (PolygonPreviewControl* polygons = c.runningPolygonTool ? c.runningPolygonTool() : nullptr) {
            (polygons->*onPoints)();
            // Leaving here keeps the media selection as it is while points are edited; without it
            // Select All would act on the points and on the items at once.
            return;
        }
        if (MediaItemsSelectionModel* s = selection(c))
            (s->*command)();
    };
}

// Wraps a tagging call so that the window moves on afterwards. The tag has to come first: it names
// no item, so after the step it would be applied with the next item current.
std::function<void(Context&)> thenNext(std::function<void(FilterWindow&)> tag)
{
    return [tag](Context& c) {
        tag(*c.window);
        c.window->stepToNextItem();
    };
}

// The current item's rating moved by one for the whole selection; ratings
// stay within 0 to 5.
void stepRating(Context& c, int step)
{
    // The new value is worked out once, from the current item, and handed to setRating as an
    // absolute number. With a current rating of 3 and a step of 1 the window is told to set 4.
    MediaItemsModel* model = c.window->mediaItemsModel();
    const QModelIndex current = model && model->selectionModel() ? model->selectionModel()->currentIndex()
                                                                 : QModelIndex();
    // Without a model, a selection model or a current item the index is invalid, and there is no
    // rating to start from.
    if (!current.isValid())
        return;
    // An item without a rating value reads as 0 through toInt(), so one step up makes it 1 and a
    // step down does nothing.
    const int rating = model->data(current, MediaItemsModel::StarRatingRole).toInt();
    // At either end the command is dropped rather than clamped: 5 plus 1 gives 6 and 0 minus 1
    // gives -1, and in both cases setRating is not called at all.
    if (rating + step < 0 || rating + step > 5)
        return;
    c.window->setRating(rating + step);
}

// Makes the command that latches the dock on one side. The side is fixed when the table is built;
// the docks it acts on come from the triggering window's context.
std::function<void(Context&)> toggleDock(DockSide side)
{
    return [side](Context& c) {
        // The secondaryLatch hook is asked first, and true from it means the side has been dealt
        // with. Going on after that would toggle the main docks by the same key press. An unset
        // hook or a false answer leads on to the docks, if there are any.
        if (c.secondaryLatch && c.secondaryLatch(side))
            return;
        if (c.docks)
            c.docks->toggleLatch(side);
    };
}

// A command of the assembled window; nothing without one.
std::function<void(Context&)> onWindow(void (LumivaneWindow::*command)())
{
    // The cast is made at each trigger and not when the table is built, because the rows are
    // shared between windows and the context's window is held as the base class.
    return [command](Context& c) {
        if (auto* window = qobject_cast<LumivaneWindow*>(c.window))
            (window->*command)();
    };
}

// Makes a command that records the event and opens a help page. Only the two pointers are kept, so
// page and event must be string literals or otherwise live as long as the table.
std::function<void(Context&)> openHelp(const char* page, const char* event)
{
    // The address is resolved at each trigger, so a changed Help setting applies to the next use.
    // A set openUrl hook takes the place of the desktop's browser call.
    return [page, event](Context& c) {
        Analytics::track(QStringLiteral("Help"), QLatin1String(event));
        const QString address = ActionCatalogue::helpAddress(QLatin1String(page));
        if (c.openUrl)
            c.openUrl(address);
        else
            QDesktopServices::openUrl(QUrl(address));
    };
}

// Assembles the whole table in the order in which registerActions walks it and m_order records it.
// Rows keep plain pointers to identifier and text, so these must be literals or static data, and
// what a command needs from a local must be captured by value, because the locals are gone when
// the table is used.
QList<Row> buildRows()
{
    using L = ActionCatalogue::Launches;
    // A category is a list of source texts, such as "Organizing" followed by "Flag, Rating, and
    // Color" for tagging. registerActions translates the elements one by one, so they must stay
    // exactly as marked for translation.
    const QStringList organizing{ kOrganizing };
    const QStringList tools{ kTools };
    const QStringList navigating{ kNavigating };
    const QStringList creative{ kCreative };
    const QStringList tagging{ kOrganizing, kTagging };
    const QStringList docks{ kNavigating, kDocks };
    const QStringList files{ kOrganizing, kFiles };
    const QStringList presets{ kNavigating, QT_TRANSLATE_NOOP("FilterWindow", "Presets") };
    // The modifiers are held as plain ints so that joining them with a key gives the int that
    // key() takes, whatever type Qt itself gives to a joined modifier and key.
    const int ctrl = Qt::CTRL;
    const int shift = Qt::SHIFT;
    const int alt = Qt::ALT;
    // Tells keys of the numeric pad from the main ones. Plus on the pad toggles the pick flag,
    // while the bare Key_Plus flags and moves on; without the modifier both commands would claim
    // the same sequence.
    const int keypad = Qt::KeypadModifier;

    // A row reads: identifier, source text, default keys, category, launches, command. Two
    // optional entries may follow, a test whether the command is available in this context and a
    // function that supplies an existing action instead of a new one. An empty key list means the
    // command starts without a shortcut.
    QList<Row> rows = {
        { "selectAll", QT_TRANSLATE_NOOP("FilterWindow", "Select All"), { key(ctrl | Qt::Key_A) }, organizing,
          L::EveryLaunch, onSelection(&MediaItemsSelectionModel::selectAll, &PolygonPreviewControl::selectAll) },
        { "deselectAll", QT_TRANSLATE_NOOP("FilterWindow", "Deselect All"), { key(ctrl | shift | Qt::Key_A) },
          organizing, L::EveryLaunch, onSelection(&MediaItemsSelectionModel::deselectAll, &PolygonPreviewControl::deselectAll) },
        { "deselectAllOthers", QT_TRANSLATE_NOOP("FilterWindow", "Deselect All Others"), { key(ctrl | Qt::Key_D) },
          organizing, L::EveryLaunch, onSelection(&MediaItemsSelectionModel::deselectAllOthers, &PolygonPreviewControl::deselectAllOthers) },
        { "invertSelection", QT_TRANSLATE_NOOP("FilterWindow", "Invert Selection"), { key(ctrl | Qt::Key_U) },
          organizing, L::EveryLaunch, onSelection(&MediaItemsSelectionModel::invertSelection, &PolygonPreviewControl::invertSelection) },
        { "singleRename", QT_TRANSLATE_NOOP("FilterWindow", "Rename..."), {}, tools, L::EveryLaunch,
          onWindow(&LumivaneWindow::renameCurrentItem) },
        { "toggleInfoOverlay", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Info Overlay"), { key(ctrl | Qt::Key_I) },
          organizing, L::EveryLaunch, onWindow(&LumivaneWindow::toggleInfoOverlay),
          [](const Context& c) { return c.window && c.window->previewArea() && c.window->previewArea()->hasInfoOverlay(); } },
        { "totalReset", QT_TRANSLATE_NOOP("FilterWindow", "Total Reset"), { key(ctrl | alt | Qt::Key_R) }, tools,
          L::EveryLaunch, [](Context& c) { c.window->onTotalReset(); } },
        { "reset", QT_TRANSLATE_NOOP("FilterWindow", "Reset"), { key(ctrl | Qt::Key_R) }, tools, L::EveryLaunch,
          [](Context& c) { c.window->onReset(); } },
        { "resetRenderingOnly", QT_TRANSLATE_NOOP("FilterWindow", "Reset Rendering Only"),
          { key(ctrl | shift | Qt::Key_R) }, tools, L::EveryLaunch, [](Context& c) { c.window->onResetRendering(); } },
        { "auditionPresets", QT_TRANSLATE_NOOP("FilterWindow", "Audition Presets"), { key(Qt::Key_F6) }, presets,
          L::EveryLaunch, onWindow(&LumivaneWindow::onAuditionPresets) },
        { "previousPreset", QT_TRANSLATE_NOOP("FilterWindow", "Previous Preset"), { key(Qt::Key_Comma) }, presets,
          L::EveryLaunch, onWindow(&LumivaneWindow::onPreviousPreset) },
        { "nextPreset", QT_TRANSLATE_NOOP("FilterWindow", "Next Preset"), { key(Qt::Key_Period) }, presets,
          L::EveryLaunch, onWindow(&LumivaneWindow::onNextPreset) },
        { "toggleLayout", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Layout"), { key(Qt::Key_QuoteDbl) }, navigating,
          L::EveryLaunch, onWindow(&LumivaneWindow::onToggleLayout) },
        { "firstPage", QT_TRANSLATE_NOOP("FilterWindow", "First Page"), { key(Qt::Key_Home) }, organizing,
          L::EveryLaunch, onWindow(&LumivaneWindow::onFirstPage) },
        { "previousPage", QT_TRANSLATE_NOOP("FilterWindow", "Previous Page"), { key(Qt::Key_PageUp) }, organizing,
          L::EveryLaunch, onWindow(&LumivaneWindow::onPreviousPage) },
        { "nextPage", QT_TRANSLATE_NOOP("FilterWindow", "Next Page"), { key(Qt::Key_PageDown) }, organizing,
          L::EveryLaunch, onWindow(&LumivaneWindow::onNextPage) },
        { "lastPage", QT_TRANSLATE_NOOP("FilterWindow", "Last Page"), { key(Qt::Key_End) }, organizing,
          L::EveryLaunch, onWindow(&LumivaneWindow::onLastPage) },
    };

    // Flags.
    struct Flag
    {
        const char* identifier;
        const char* text;
        QList<QKeySequence> keys;
        // The value for setFlag: 2 marks a reject, 1 a pick, and 0 removes the flag.
        int flag;
        // True wraps the tag in thenNext, so the same flag value serves two commands.
        bool next;
    };
    // Six rows from three values: each flag appears once on its own and once with the step to the
    // next item. Removing a flag has no default key in either form.
    const Flag flags[] = {
        { "toggleRejectFlag", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Reject Flag"), { key(Qt::Key_Minus) }, 2,
          false },
        { "togglePickFlag", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Pick Flag"),
          { key(Qt::Key_Equal), key(keypad | Qt::Key_Plus), key(keypad | Qt::Key_Equal) }, 1, false },
        { "removeFlag", QT_TRANSLATE_NOOP("FilterWindow", "Remove Flag"), {}, 0, false },
        { "flagRejectAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Flag Reject and Next"),
          { key(Qt::Key_Underscore), key(shift | keypad | Qt::Key_Minus) }, 2, true },
        { "flagPickAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Flag Pick and Next"),
          { key(Qt::Key_Plus), key(shift | keypad | Qt::Key_Plus) }, 1, true },
        { "removeFlagAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Remove Flag and Next"), {}, 0, true },
    };
    for (const Flag& f : flags) {
        // Copied out of the loop variable because f refers to an element of the local array. A
        // command capturing f by reference would read it after buildRows has returned.
        const int flag = f.flag;
        // Takes the window directly, the form thenNext expects; without the step a small lambda
        // unpacks the window from the context.
        auto tag = [flag](FilterWindow& w) { w.setFlag(flag); };
        rows.append({ f.identifier, f.text, f.keys, tagging, L::StandaloneOnly,
                      f.next ? thenNext(tag) : [tag](Context& c) { tag(*c.window); } });
    }
    // These use the same flag numbers, but selectByFlag picks out items by their flag instead of
    // changing it. Value 0 therefore selects the unflagged ones.
    const struct
    {
        const char* identifier;
        const char* text;
        QList<QKeySequence> keys;
        int flag;
    } selectFlags[] = {
        { "selectRejected", QT_TRANSLATE_NOOP("FilterWindow", "Select Rejected"), { key(alt | Qt::Key_Minus) }, 2 },
        { "selectPicked", QT_TRANSLATE_NOOP("FilterWindow", "Select Picked"),
          { key(alt | Qt::Key_Equal), key(alt | Qt::Key_Plus) }, 1 },
        { "selectUnflagged", QT_TRANSLATE_NOOP("FilterWindow", "Select Unflagged"), {}, 0 },
    };
    for (const auto& f : selectFlags) {
        // A copy for the command to keep, as the array ends with this function.
        const int flag = f.flag;
        rows.append({ f.identifier, f.text, f.keys, tagging, L::StandaloneOnly,
                      [flag](Context& c) { c.window->selectByFlag(flag); } });
    }

    // Ratings: the texts are made once and kept, since a row holds pointers.
    static const char* const setTexts[] = {
        QT_TRANSLATE_NOOP("FilterWindow", "Clear Rating"),    QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 1"),
        QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 2"),    QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 3"),
        QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 4"),    QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 5"),
    };
    // In these tables the index is the rating, with 0 for none. They need six entries each, since
    // the loops below run from 0 to 5, and their order must match that of the identifiers.
    static const char* const nextTexts[] = {
        QT_TRANSLATE_NOOP("FilterWindow", "Clear Rating and Next"),
        QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 1 and Next"),
        QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 2 and Next"),
        QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 3 and Next"),
        QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 4 and Next"),
        QT_TRANSLATE_NOOP("FilterWindow", "Set Rating 5 and Next"),
    };
    static const char* const selectTexts[] = {
        QT_TRANSLATE_NOOP("FilterWindow", "Select Unrated"),  QT_TRANSLATE_NOOP("FilterWindow", "Select Rated 1"),
        QT_TRANSLATE_NOOP("FilterWindow", "Select Rated 2"),  QT_TRANSLATE_NOOP("FilterWindow", "Select Rated 3"),
        QT_TRANSLATE_NOOP("FilterWindow", "Select Rated 4"),  QT_TRANSLATE_NOOP("FilterWindow", "Select Rated 5"),
    };
    // Entry n must belong to rating n: the loops join identifier, text, key and value by the index
    // alone, so a swapped pair would register a command under another's name. The identifier is
    // also what registerActions uses to recognise a row it has already handled.
    static const char* const setIds[] = { "setRating0", "setRating1", "setRating2",
                                          "setRating3", "setRating4", "setRating5" };
    static const char* const nextIds[] = { "setRating0AndNext", "setRating1AndNext", "setRating2AndNext",
                                           "setRating3AndNext", "setRating4AndNext", "setRating5AndNext" };
    static const char* const selectIds[] = { "selectIfRating0", "selectIfRating1", "selectIfRating2",
                                             "selectIfRating3", "selectIfRating4", "selectIfRating5" };
    // Qt's digit key codes follow one another, so Key_0 + n is the key of the digit n. For n = 3
    // this gives setRating3, "Set Rating 3", the key 3 and a call of setRating(3).
    for (int n = 0; n <= 5; ++n)
        rows.append({ setIds[n], setTexts[n], { key(Qt::Key_0 + n) }, tagging, L::StandaloneOnly,
                      [n](Context& c) { c.window->setRating(n); } });
    // Both step commands go through stepRating, so they share its limits and its starting point,
    // the current item.
    rows.append({ "increaseRating", QT_TRANSLATE_NOOP("FilterWindow", "Increase Rating"), {}, tagging,
                  L::StandaloneOnly, [](Context& c) { stepRating(c, 1); } });
    rows.append({ "decreaseRating", QT_TRANSLATE_NOOP("FilterWindow", "Decrease Rating"), {}, tagging,
                  L::StandaloneOnly, [](Context& c) { stepRating(c, -1); } });
    // The same digits with Shift set the rating and step on. The parentheses keep the addition
    // inside the key code before the modifier is joined: for n = 2 it is Shift with Key_2.
    for (int n = 0; n <= 5; ++n)
        rows.append({ nextIds[n], nextTexts[n], { key(shift | (Qt::Key_0 + n)) }, tagging, L::StandaloneOnly,
                      thenNext([n](FilterWindow& w) { w.setRating(n); }) });
    // With Alt the digits select by rating, so one digit serves three commands told apart by the
    // modifier: 4 sets, Shift+4 sets and moves on, Alt+4 selects.
    for (int n = 0; n <= 5; ++n)
        rows.append({ selectIds[n], selectTexts[n], { key(alt | (Qt::Key_0 + n)) }, tagging, L::StandaloneOnly,
                      [n](Context& c) { c.window->selectByRating(n); } });

    // Colour labels: 1 red to 5 purple, 0 none.
    const struct
    {
        const char* identifier;
        const char* text;
        // Digits 0 to 5 belong to the ratings, so the labels take 6 to 9 and the label is the
        // digit less 5: key 7 gives 2, yellow. Purple and no label are left without a default key.
        QList<QKeySequence> keys;
        int label;
        int kind; // 0 set, 1 set and next, 2 select
    } labels[] = {
        { "toggleLabelRed", QT_TRANSLATE_NOOP("FilterWindow", "Label Red"), { key(Qt::Key_6) }, 1, 0 },
        { "toggleLabelYellow", QT_TRANSLATE_NOOP("FilterWindow", "Label Yellow"), { key(Qt::Key_7) }, 2, 0 },
        { "toggleLabelGreen", QT_TRANSLATE_NOOP("FilterWindow", "Label Green"), { key(Qt::Key_8) }, 3, 0 },
        { "toggleLabelBlue", QT_TRANSLATE_NOOP("FilterWindow", "Label Blue"), { key(Qt::Key_9) }, 4, 0 },
        { "toggleLabelPurple", QT_TRANSLATE_NOOP("FilterWindow", "Label Purple"), {}, 5, 0 },
        { "toggleLabelUnset", QT_TRANSLATE_NOOP("FilterWindow", "Remove Label"), {}, 0, 0 },
        { "toggleLabelRedAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Label Red and Next"),
          { key(shift | Qt::Key_6) }, 1, 1 },
        { "toggleLabelYellowAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Label Yellow and Next"),
          { key(shift | Qt::Key_7) }, 2, 1 },
        { "toggleLabelGreenAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Label Green and Next"),
          { key(shift | Qt::Key_8) }, 3, 1 },
        { "toggleLabelBlueAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Label Blue and Next"),
          { key(shift | Qt::Key_9) }, 4, 1 },
        { "toggleLabelPurpleAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Label Purple and Next"), {}, 5, 1 },
        { "toggleLabelUnsetAndNext", QT_TRANSLATE_NOOP("FilterWindow", "Remove Label and Next"), {}, 0, 1 },
        { "selectIfLabelRed", QT_TRANSLATE_NOOP("FilterWindow", "Select Labeled Red"), { key(alt | Qt::Key_6) }, 1,
          2 },
        { "selectIfLabelYellow", QT_TRANSLATE_NOOP("FilterWindow", "Select Labeled Yellow"),
          { key(alt | Qt::Key_7) }, 2, 2 },
        { "selectIfLabelGreen", QT_TRANSLATE_NOOP("FilterWindow", "Select Labeled Green"),
          { key(alt | Qt::Key_8) }, 3, 2 },
        { "selectIfLabelBlue", QT_TRANSLATE_NOOP("FilterWindow", "Select Labeled Blue"), { key(alt | Qt::Key_9) },
          4, 2 },
        { "selectIfLabelPurple", QT_TRANSLATE_NOOP("FilterWindow", "Select Labeled Purple"), {}, 5, 2 },
        { "selectIfLabelUnset", QT_TRANSLATE_NOOP("FilterWindow", "Select Unlabeled"), {}, 0, 2 },
    };
    for (const auto& l : labels) {
        const int label = l.label;
        // The kind picks the command once, while the table is built, and only the finished
        // function is stored in the row. Each branch captures the copied label, not the array
        // element. A kind other than 1 or 2 ends as a plain set.
        std::function<void(Context&)> run;
        if (l.kind == 2)
            run = [label](Context& c) { c.window->selectByColorLabel(label); };
        else if (l.kind == 1)
            run = thenNext([label](FilterWindow& w) { w.setColorLabel(label); });
        else
            run = [label](Context& c) { c.window->setColorLabel(label); };
        rows.append({ l.identifier, l.text, l.keys, tagging, L::StandaloneOnly, run });
    }

    // The remaining rows differ in launches as well as in command, so they are written out singly.
    // Dock and file commands here are for the standalone launch, copying and pasting settings is
    // kept out of the plug-in, and viewing and undo exist everywhere.
    rows += QList<Row>{
        { "toggleLeftDock", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Left Dock"),
          { key(ctrl | shift | Qt::Key_Left) }, docks, L::StandaloneOnly, toggleDock(DockSide::DockLeft) },
        { "toggleRightDock", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Right Dock"),
          { key(ctrl | shift | Qt::Key_Right) }, docks, L::StandaloneOnly, toggleDock(DockSide::DockRight) },
        { "toggleTopDock", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Top Dock"), { key(ctrl | shift | Qt::Key_Up) },
          docks, L::StandaloneOnly, toggleDock(DockSide::DockTop) },
        { "toggleBottomDock", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Bottom Dock"),
          { key(ctrl | shift | Qt::Key_Down) }, docks, L::StandaloneOnly, toggleDock(DockSide::DockBottom) },
        { "toggleFit11", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Fit/1:1"), { key(Qt::Key_QuoteLeft) }, navigating,
          L::EveryLaunch, onWindow(&LumivaneWindow::TogglePreviewZoom) },
        { "toggleGridFit", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Grid/Fit"), { key(shift | Qt::Key_QuoteLeft) },
          navigating, L::NotPlugin, onWindow(&LumivaneWindow::toggleGridFit) },
        { "toggleShowOriginal", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Show Original"),
          { key(shift | Qt::Key_Backslash) }, navigating, L::EveryLaunch,
          [](Context& c) {
              // A window may have no preview; the command then does nothing.
              if (MainWidget* preview = c.window->previewArea())
                  preview->toggleShowOriginal();
          } },
        { "rotateLeft", QT_TRANSLATE_NOOP("FilterWindow", "Rotate Left"), { key(ctrl | Qt::Key_Left) }, creative,
          L::EveryLaunch, [](Context& c) { c.window->onRotateSelectedLeft(); } },
        { "rotateRight", QT_TRANSLATE_NOOP("FilterWindow", "Rotate Right"), { key(ctrl | Qt::Key_Right) }, creative,
          L::EveryLaunch, [](Context& c) { c.window->onRotateSelectedRight(); } },
        { "flipVertical", QT_TRANSLATE_NOOP("FilterWindow", "Flip Vertical"),
          { key(ctrl | alt | Qt::Key_Up), key(ctrl | alt | Qt::Key_Down) }, creative, L::EveryLaunch,
          onWindow(&LumivaneWindow::onFlipSelectedVertical) },
        { "flipHorizontal", QT_TRANSLATE_NOOP("FilterWindow", "Flip Horizontal"),
          { key(ctrl | alt | Qt::Key_Left), key(ctrl | alt | Qt::Key_Right) }, creative, L::EveryLaunch,
          onWindow(&LumivaneWindow::onFlipSelectedHorizontal) },
        { "togglePresetFavorite", QT_TRANSLATE_NOOP("FilterWindow", "Toggle Preset Favorite"),
          { key(ctrl | Qt::Key_Period) }, presets, L::EveryLaunch,
          [](Context&) {
              // The context is not needed, since the favourite belongs to the setting selected in
              // the shared SettingsManager and not to a window. Without an instance nothing
              // happens.
              if (SettingsManager* library = SettingsManager::instance())
                  library->selectedSettingToggleFavorite();
          } },
        { "saveCurrentPreset", QT_TRANSLATE_NOOP("FilterWindow", "Save Current Preset..."),
          { key(ctrl | Qt::Key_S) }, tools, L::EveryLaunch, onWindow(&LumivaneWindow::Save) },
        // The window's own Escape, made rebindable.
        { "backOut", QT_TRANSLATE_NOOP("FilterWindow", "Back Out"), { key(Qt::Key_Escape) }, navigating,
          L::EveryLaunch, {}, {}, [](const Context& c) { return c.window ? c.window->backOutAction() : nullptr; } },
        { "zoomIn", QT_TRANSLATE_NOOP("FilterWindow", "Zoom In"), { key(ctrl | Qt::Key_Equal) }, navigating,
          L::EveryLaunch, [](Context& c) { c.window->ZoomIn(); } },
        { "zoomOut", QT_TRANSLATE_NOOP("FilterWindow", "Zoom Out"), { key(ctrl | Qt::Key_Minus) }, navigating,
          L::EveryLaunch, [](Context& c) { c.window->ZoomOut(); } },

        // The menus' own commands.
        { "openFolder", QT_TRANSLATE_NOOP("FilterWindow", "Open Folder..."), { key(ctrl | shift | Qt::Key_O) }, files,
          L::StandaloneOnly, onWindow(&LumivaneWindow::openFolder) },
        { "export", QT_TRANSLATE_NOOP("FilterWindow", "Export"), { key(ctrl | Qt::Key_E) }, tools, L::NotPlugin,
          [](Context& c) { c.window->onExport(); } },
        { "quickExport", QT_TRANSLATE_NOOP("FilterWindow", "Quick Export..."), { key(ctrl | shift | Qt::Key_E) },
          tools, L::NotPlugin, [](Context& c) { c.window->onQuickExport(); } },
        { "copyPhotosFromCard", QT_TRANSLATE_NOOP("FilterWindow", "Copy Photos From Card"), {}, tools,
          L::StandaloneOnly, [](Context& c) { c.window->copyPhotosFromCard(QStringList()); } },
        { "quit", QT_TRANSLATE_NOOP("FilterWindow", "Quit"), { key(ctrl | Qt::Key_Q) }, navigating, L::NotPlugin,
          [](Context& c) { c.window->reject(); } },
        { "undo", QT_TRANSLATE_NOOP("FilterWindow", "Undo"), { key(ctrl | Qt::Key_Z) }, tools, L::EveryLaunch,
          [](Context& c) { c.window->Undo(); } },
        { "redo", QT_TRANSLATE_NOOP("FilterWindow", "Redo"), { key(ctrl | Qt::Key_Y) }, tools, L::EveryLaunch,
          [](Context& c) { c.window->Redo(); } },
        { "createVirtualCopy", QT_TRANSLATE_NOOP("FilterWindow", "Create Virtual Copy"),
          { key(ctrl | Qt::Key_Apostrophe) }, files, L::StandaloneOnly,
          [](Context& c) {
              // The copies are made of the whole selection, not just of the current item, and both
              // the model and its selection model must exist before the indexes can be asked for.
              MediaItemsModel* model = c.window->mediaItemsModel();
              if (model && model->selectionModel())
                  model->createVirtualCopies(model->selectionModel()->selectedIndexes());
          } },
        { "copyAllSettings", QT_TRANSLATE_NOOP("FilterWindow", "Copy All Settings"), { key(ctrl | alt | Qt::Key_C) },
          tools, L::NotPlugin, [](Context& c) { c.window->copySetting(); } },
        { "copySettings", QT_TRANSLATE_NOOP("FilterWindow", "Copy Settings..."), { key(ctrl | shift | Qt::Key_C) },
          tools, L::NotPlugin, onWindow(&LumivaneWindow::selectiveCopySetting) },
        { "pasteSettings", QT_TRANSLATE_NOOP("FilterWindow", "Paste Settings"), { key(ctrl | shift | Qt::Key_V) },
          tools, L::NotPlugin, [](Context& c) { c.window->pasteSetting(); } },
        { "pasteSettingsFromPrevious", QT_TRANSLATE_NOOP("FilterWindow", "Paste Settings from Previous"),
          { key(Qt::Key_Slash) }, tools, L::NotPlugin,
          [](Context& c) {
              // The paste comes from the window's pastePreviousSetting, not from what copySetting
              // took, and is followed by the usage event.
              c.window->pastePreviousSetting();
              Analytics::track(QStringLiteral("UI"), QStringLiteral("Previous Action"));
          } },
        { "adjustCaptureTime", QT_TRANSLATE_NOOP("FilterWindow", "Adjust Capture Time..."), { key(ctrl | Qt::Key_T) },
          tools, L::StandaloneOnly, onWindow(&LumivaneWindow::adjustCaptureTime) },
        { "revertCaptureTime", QT_TRANSLATE_NOOP("FilterWindow", "Revert Capture Time to Original"), {}, tools,
          L::StandaloneOnly, onWindow(&LumivaneWindow::revertCaptureTime) },
        { "tutorials", QT_TRANSLATE_NOOP("FilterWindow", "Tutorials"),
          { key(ctrl | Qt::Key_Slash), key(Qt::Key_F1) }, navigating, L::EveryLaunch,
          openHelp("tutorials", "Tutorials") },
    };
    return rows;
}

} // namespace

// The shared table, built on the first call and kept until the program ends. C++ runs the
// initialisation of a local static once even when threads meet here, and references to rows stay
// valid because the list is const.
const QList<Row>& ActionCatalogue::rows()
{
    static const QList<Row> table = buildRows();
    return table;
}

// Tells whether a command with these launches is offered in the given launch mode. A NotPlugin
// command, for example, is refused for PluginServer and accepted for Standalone and any other
// mode.
bool ActionCatalogue::existsIn(Launches launches, int launchMode)
{
    switch (launches) {
    case StandaloneOnly:
        return launchMode == IHostAdapter::Standalone;
    case NotPlugin:
        return launchMode != IHostAdapter::PluginServer;
    case EveryLaunch:
        break;
    }
    // Reached by EveryLaunch, and by a value outside the three cases, which is thus treated as
    // available everywhere.
    return true;
}

// Only stores the context; no action exists until registerActions is called. The parent matters
// beyond ownership: new actions become its children, and when it is a widget it also carries them
// so that their keys work.
ActionCatalogue::ActionCatalogue(Context context, QObject* parent) : QObject(parent), m_context(std::move(context))
{
}

// Creates and registers the actions this window lacks. It may be called again: identifiers already
// registered are skipped, while a row passed over earlier gets another try, such as the info
// overlay once the preview has one.
void ActionCatalogue::registerActions(int launchMode)
{
    ShortcutManager* shortcuts = ShortcutManager::instance();
    for (const Row& row : rows()) {
        const QString identifier = QLatin1String(row.identifier);
        // Checked before anything is created, so a row for another launch mode or one registered
        // earlier leaves no stray action behind.
        if (!existsIn(row.launches, launchMode) || m_actions.contains(identifier))
            continue;
        // An unavailable command is left out silently, unlike the two cases below, which are
        // logged. An empty test means the command is available.
        if (row.available && !row.available(m_context))
            continue;
        // The context must be the one the texts were marked with. Where the translation has no
        // entry, Qt returns the source text, so the action still has a readable name.
        const QString text = QCoreApplication::translate("FilterWindow", row.text);
        // A row with its own supplier brings an action the window already has, as backOut does;
        // otherwise a new one is made and is deleted with the parent.
        QAction* given = row.own ? row.own(m_context) : new QAction(text, parent());
        // Happens only where a supplier answers null, for example backOut in a context without a
        // window. The row is skipped and the rest of the table is still registered.
        if (!given) {
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: the command \"%1\" has no action: its component "
                                        "is not built")
                             .arg(identifier));
            continue;
        }
        // Each window its own action on its own context; the keys act in the active one.
        QAction* action = shortcuts->addWindowAction(identifier, text, row.keys, given);
        // From here on the returned action is the one that counts: without it there is nothing to
        // connect, to add to the window or to record, so the row is left out of m_actions and
        // m_order.
        if (!action) {
            LogToConsole(QStringLiteral("[Warning] - FilterWindow: the command \"%1\" has no action: its identifier "
                                        "is taken")
                             .arg(identifier));
            continue;
        }
        // Each level is translated separately with the "FilterWindow" context. The names go back
        // to UTF-8 because translate() looks them up by the bytes of the source text.
        QStringList category;
        for (const QString& name : row.category)
            category << QCoreApplication::translate("FilterWindow", name.toUtf8().constData());
        shortcuts->setDefaultCategory(identifier, category);
        // The connection keeps its own copy of the command and passes m_context when the action is
        // triggered, so the command works on the context as it is then. With this object as the
        // receiver, Qt drops the connection when the catalogue is destroyed.
        const std::function<void(Context&)> run = row.run;
        // A row without a command, such as backOut, adds no connection, and its supplied action
        // keeps the behaviour it already has.
        if (run)
            connect(action, &QAction::triggered, this, [this, run] { run(m_context); });
        // A key reaches only an action some widget carries, menu or not.
        if (auto* window = qobject_cast<QWidget*>(parent()); window && !window->actions().contains(action))
            window->addAction(action);
        // Recorded last, after each check that can skip the row, so an identifier in m_actions
        // stands for a finished registration. m_order is extended in the same step and keeps the
        // table's order.
        m_actions.insert(identifier, action);
        m_order << identifier;
    }
}

namespace {

// The maker's page for a help page, in the translation's language when it
// names a web page; empty for a page nobody knows.
QString defaultHelpAddress(const QString& page)
{
    // These two pages have fixed addresses and are looked up first; the pages below ask
    // HelpPageAddresses at each call instead.
    static const QHash<QString, QString> others = {
        { QStringLiteral("supportRequest"), QStringLiteral("https://www.lumivane.com/safelinks/support-request/") },
        { QStringLiteral("download"), QStringLiteral("https://www.lumivane.com/safelinks/lumivane-x7/download/") },
    };
    if (others.contains(page))
        return others.value(page);
    if (page == QLatin1String("tutorials"))
        return HelpPageAddresses::tutorials();
    if (page == QLatin1String("manual"))
        return HelpPageAddresses::manual();
    if (page == QLatin1String("keyboardShortcuts"))
        return HelpPageAddresses::keyboardShortcuts();
    if (page == QLatin1String("support"))
        return HelpPageAddresses::support();
    // helpAddress hands this empty string on unchanged, so an empty result tells its caller that
    // the page is neither set nor known.
    return QString();
}

} // namespace

// The address of a help page: the stored setting if it is a usable web address, otherwise the
// built-in one. For the page "manual" the setting read is "Help/manual".
QString ActionCatalogue::helpAddress(const QString& page)
{
    // Read anew at each call. A missing setting turns into an empty string, which the test below
    // sends to the default.
    const QString stored = SharedSettings().value(QStringLiteral("Help/") + page).toString();
    // Only web pages: a setting never opens a local file or a program.
    const QUrl url(stored);
    // The scheme must be exactly http or https. A "file" address fails here, and so does text
    // without a scheme, because its scheme is empty; both fall back to the default. Upper case is
    // no obstacle, since QUrl keeps schemes in lower case.
    if (!stored.isEmpty() && url.isValid() && (url.scheme() == QLatin1String("https")
                                               || url.scheme() == QLatin1String("http")))
        return stored;
    return defaultHelpAddress(page);
}
