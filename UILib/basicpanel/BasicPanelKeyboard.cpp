// The basic panel from the keyboard: a shortcut set of seven actions per
// slider group, its own commands, and a focus ring over the sliders with a
// 10 s highlight.
#include "BasicPanel.h"

#include "BasicPanelFocusRing.h"
#include "ControlPanel.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "ShortcutManager.h"
#include "SliderControl.h"
#include "SliderShortcuts.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QTimer>

namespace {

const QString kObjectName = QStringLiteral("BasicPanel-Basic");

} // namespace

// A slider group's keys: its name (the start of its commands' identifiers),
// its default step keys and the sliders it steps.
struct BasicPanel::SliderGroupRow
{
    // Goes untranslated into the command identifiers, so renaming a group renames its commands.
    const char* name;
    // Groups without default keys hold Qt::Key_unknown in both key fields.
    int downKey;
    int upKey;
    // Pointers to members rather than to sliders, so one static table serves any panel object.
    // Unfilled places are null, and a reader has to skip them.
    SliderControl* BasicPanel::*sliders[3];
};

// The panel's own commands besides the slider groups'.
struct BasicPanel::CommandRow
{
    const char* identifier;
    const char* title;
    void (BasicPanel::*slot)();
};

// Hands out a static table and writes its length to count. The row order is also the order of the
// groups in commandIdentifiers().
const BasicPanel::SliderGroupRow* BasicPanel::sliderGroupRows(int& count)
{
    static const SliderGroupRow rows[] = {
        { "temp", Qt::Key_E, Qt::Key_R, { &BasicPanel::temperatureSlider_, &BasicPanel::kelvinTemperatureSlider_ } },
        { "tint", Qt::Key_Q, Qt::Key_W, { &BasicPanel::tintSlider_, &BasicPanel::kelvinTintSlider_ } },
        { "exposure", Qt::Key_D, Qt::Key_F, { &BasicPanel::exposureSlider_ } },
        { "contrast", Qt::Key_A, Qt::Key_S, { &BasicPanel::contrastSlider_ } },
        { "highlights", Qt::Key_G, Qt::Key_H,
          { &BasicPanel::highlightsSlider1_, &BasicPanel::highlightsSlider2_, &BasicPanel::highlightsSlider3_ } },
        { "shadows", Qt::Key_C, Qt::Key_V,
          { &BasicPanel::shadowsSlider1_, &BasicPanel::shadowsSlider2_, &BasicPanel::shadowsSlider3_ } },
        { "whites", Qt::Key_B, Qt::Key_N, { &BasicPanel::whitesSlider_, &BasicPanel::whitesSlider3_ } },
        { "blacks", Qt::Key_Z, Qt::Key_X, { &BasicPanel::blacksSlider_, &BasicPanel::blacksSlider3_ } },
        { "dynamicContrast", Qt::Key_unknown, Qt::Key_unknown, { &BasicPanel::dynamicContrastSlider_ } },
        { "hazeLevel", Qt::Key_unknown, Qt::Key_unknown, { &BasicPanel::hazeSlider_ } },
        { "clarity", Qt::Key_O, Qt::Key_P, { &BasicPanel::claritySlider_ } },
        { "vibrance", Qt::Key_U, Qt::Key_I, { &BasicPanel::vibranceSlider_ } },
        { "saturation", Qt::Key_T, Qt::Key_Y, { &BasicPanel::saturationSlider_ } },
    };
    count = int(sizeof(rows) / sizeof(rows[0]));
    return rows;
}

const BasicPanel::CommandRow* BasicPanel::commandRows(int& count)
{
    // QT_TR_NOOP marks a title for translation but leaves the literal as it is; buildShortcuts()
    // translates it with tr() when it makes the action.
    static const CommandRow rows[] = {
        { "toggleColorMode", QT_TR_NOOP("Toggle Color Mode"), &BasicPanel::toggleFilterMode },
        { "focusNextSlider", QT_TR_NOOP("Focus Next Slider"), &BasicPanel::focusNextSlider },
        { "focusPreviousSlider", QT_TR_NOOP("Focus Previous Slider"), &BasicPanel::focusPreviousSlider },
        { "increaseFocusedSlider", QT_TR_NOOP("Increase Focused Slider"), &BasicPanel::increaseFocusedSlider },
        { "decreaseFocusedSlider", QT_TR_NOOP("Decrease Focused Slider"), &BasicPanel::decreaseFocusedSlider },
        { "largeIncreaseFocusedSlider", QT_TR_NOOP("Large Increase Focused Slider"),
          &BasicPanel::largeIncreaseFocusedSlider },
        { "largeDecreaseFocusedSlider", QT_TR_NOOP("Large Decrease Focused Slider"),
          &BasicPanel::largeDecreaseFocusedSlider },
        { "smallIncreaseFocusedSlider", QT_TR_NOOP("Small Increase Focused Slider"),
          &BasicPanel::smallIncreaseFocusedSlider },
        { "smallDecreaseFocusedSlider", QT_TR_NOOP("Small Decrease Focused Slider"),
          &BasicPanel::smallDecreaseFocusedSlider },
    };
    count = int(sizeof(rows) / sizeof(rows[0]));
    return rows;
}

QString BasicPanel::objectNameOfPanel()
{
    return kObjectName;
}

// Built from the same two tables as buildShortcuts(), so a row added to either one shows up both
// in this list and among the actions.
QStringList BasicPanel::commandIdentifiers()
{
    QStringList identifiers { ControlPanel::toggleCommand(kObjectName) };
    int count = 0;
    const SliderGroupRow* groups = sliderGroupRows(count);
    for (int i = 0; i < count; ++i)
        identifiers << SliderShortcuts::identifiers(QLatin1String(groups[i].name), true);
    const CommandRow* own = commandRows(count);
    for (int i = 0; i < count; ++i)
        identifiers << QLatin1String(own[i].identifier);
    return identifiers;
}

// Reads the slider members through the table, so the sliders have to exist before this runs.
void BasicPanel::buildShortcuts()
{
    int count = 0;
    const SliderGroupRow* groups = sliderGroupRows(count);
    for (int i = 0; i < count; ++i) {
        QList<SliderControl*> sliders;
        // Groups with one or two sliders leave null places in the array of three; following one of
        // those would read a member through a null pointer.
        for (SliderControl* BasicPanel::*slider : groups[i].sliders)
            if (slider)
                sliders << this->*slider;
        registerSliderShortcuts(sliders, QLatin1String(groups[i].name), groups[i].downKey, groups[i].upKey);
    }

    const QStringList category { tr("Creative Editing"), tr("Basic Panel") };
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const CommandRow* own = commandRows(count);
    for (int i = 0; i < count; ++i) {
        const CommandRow& entry = own[i];
        const QString identifier = QLatin1String(entry.identifier);
        QAction* action = shortcuts->addWindowAction(identifier, tr(entry.title), QList<QKeySequence>(),
                                                     new QAction(tr(entry.title), this));
        // The manager can answer with no action; that command is then left out, and
        // shortcutAction() gives null for it.
        if (!action)
            continue;
        // A QAction's shortcut works only once the action belongs to a widget.
        addAction(action);
        shortcuts->setDefaultCategory(identifier, category);
        shortcutActions_.insert(identifier, action);
        connect(action, &QAction::triggered, this, entry.slot);
    }
}

void BasicPanel::registerSliderShortcuts(const QList<SliderControl*>& sliders, const QString& name, int downKey,
                                         int upKey)
{
    SliderShortcuts::Group group;
    group.sliders = sliders;
    group.identifier = name;
    // The group is titled after its first slider, so the order within a table row matters: for
    // "temp" it is temperatureSlider_, not the Kelvin one.
    group.title = sliders.isEmpty() ? QString() : sliders.first()->labelText();
    group.category = QStringList { tr("Creative Editing"), tr("Basic Panel") };
    group.downKey = downKey;
    group.upKey = upKey;
    group.withReset = true;
    const QHash<QString, QAction*> actions = SliderShortcuts::add(this, group);
    // Goes into the same container as the panel's own commands, so shortcutAction() finds both
    // kinds.
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        shortcutActions_.insert(it.key(), it.value());
}

// Gives null for an identifier that was not registered.
QAction* BasicPanel::shortcutAction(const QString& identifier) const
{
    return shortcutActions_.value(identifier);
}

// Turns the focused key into the slider that stands for it in the current colour mode and engine
// version. It also writes: with no focus yet (-1), the first key of the ring becomes the focused
// one, so a step command works before any focus command was used.
SliderControl* BasicPanel::focusedSlider()
{
    if (focusedKey_ == -1)
        focusedKey_ = BasicPanelFocusRing::keys().first();
    const int key = focusedKey_;
    const int version = processEngineVersion_;
    if (key == fourCharCode("CFte"))
        return kelvinMode_ ? kelvinTemperatureSlider_ : temperatureSlider_;
    if (key == fourCharCode("CFti"))
        return kelvinMode_ ? kelvinTintSlider_ : tintSlider_;
    if (key == fourCharCode("CFbc"))
        return contrastSlider_;
    // Highlights and shadows have a slider each for version 1, version 2 and everything else, so
    // version 4 gives highlightsSlider3_. Whites and blacks have two, with versions 1 and 2
    // sharing the first.
    if (key == fourCharCode("CFch"))
        return version == 1 ? highlightsSlider1_ : version == 2 ? highlightsSlider2_ : highlightsSlider3_;
    if (key == fourCharCode("CFcs"))
        return version == 1 ? shadowsSlider1_ : version == 2 ? shadowsSlider2_ : shadowsSlider3_;
    if (key == fourCharCode("CFbw"))
        return version > 2 ? whitesSlider3_ : whitesSlider_;
    if (key == fourCharCode("CFbb"))
        return version > 2 ? blacksSlider3_ : blacksSlider_;
    if (key == fourCharCode("DynC"))
        return dynamicContrastSlider_;
    if (key == fourCharCode("Cdhz"))
        return hazeSlider_;
    if (key == fourCharCode("CFcl"))
        return claritySlider_;
    if (key == fourCharCode("CFvb"))
        return vibranceSlider_;
    if (key == fourCharCode("BAsa"))
        return saturationSlider_;
    // Reached for CFex, which has no test of its own, and for any key not listed above, so the
    // result is not tied to a known key.
    return exposureSlider_;
}

namespace {

// Qt does not re-evaluate style sheet rules when a dynamic property changes, so the label is
// unpolished and polished again to make the new value visible.
void restyleLabel(SliderControl* slider, bool focused)
{
    slider->setProperty("FocusedSlider", focused);
    if (auto* label = slider->findChild<QLabel*>(QStringLiteral("SliderLabel"))) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

} // namespace

// Starting a running QTimer restarts it, so each further step or focus move gives the highlight
// its full time again.
void BasicPanel::highlightFocusedSlider()
{
    restyleLabel(focusedSlider(), true);
    focusHighlightTimer_->start();
}

void BasicPanel::clearFocusHighlight()
{
    // Without this test focusedSlider() would turn "no focus" into focus on the first slider
    // merely by clearing.
    if (focusedKey_ != -1)
        restyleLabel(focusedSlider(), false);
}

void BasicPanel::announceFocusedSlider()
{
    if (EditWindowServices* services = window())
        services->showUIActionNotification(tr("Modifying %1").arg(focusedSlider()->labelText()), 2000);
}

// The old highlight goes first, because clearFocusHighlight() finds its slider through
// focusedKey_, which the next line replaces. From no focus (-1) this lands on the first key, CFte.
void BasicPanel::focusNextSlider()
{
    clearFocusHighlight();
    focusedKey_ = BasicPanelFocusRing::next(focusedKey_, processEngineVersion_);
    highlightFocusedSlider();
    announceFocusedSlider();
}

// Keeps the same order as focusNextSlider(). From no focus (-1) it lands on the last key of the
// ring, BAsa.
void BasicPanel::focusPreviousSlider()
{
    clearFocusHighlight();
    focusedKey_ = BasicPanelFocusRing::previous(focusedKey_, processEngineVersion_);
    highlightFocusedSlider();
    announceFocusedSlider();
}

// The step commands act on focusedSlider() and then renew the highlight. They show no
// notification; that is left to the commands that move the focus.
void BasicPanel::increaseFocusedSlider()
{
    focusedSlider()->shortcutStepUp();
    highlightFocusedSlider();
}

void BasicPanel::decreaseFocusedSlider()
{
    focusedSlider()->shortcutStepDown();
    highlightFocusedSlider();
}

// With no focus yet, this too takes the first slider of the ring and leaves it focused for the
// commands that follow.
void BasicPanel::largeIncreaseFocusedSlider()
{
    focusedSlider()->shortcutLargeStepUp();
    highlightFocusedSlider();
}

void BasicPanel::largeDecreaseFocusedSlider()
{
    focusedSlider()->shortcutLargeStepDown();
    highlightFocusedSlider();
}

void BasicPanel::smallIncreaseFocusedSlider()
{
    focusedSlider()->shortcutSmallStepUp();
    highlightFocusedSlider();
}

void BasicPanel::smallDecreaseFocusedSlider()
{
    focusedSlider()->shortcutSmallStepDown();
    highlightFocusedSlider();
}
