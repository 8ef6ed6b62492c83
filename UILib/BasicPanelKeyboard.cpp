// The basic panel from the keyboard: a shortcut set of seven actions per
// slider group, and a focus ring over the sliders with a 10 s highlight.
#include "BasicPanel.h"

#include "BasicPanelFocusRing.h"
#include "EditWindowServices.h"
#include "FourCharCode.h"
#include "ShortcutManager.h"
#include "SliderControl.h"
#include "SliderShortcuts.h"

#include <QAction>
#include <QLabel>
#include <QStyle>
#include <QTimer>

// Registers the slider groups first, then the panel's own window actions, and collects both in
// shortcutActions_. The sliders must already exist, because their pointers are copied into the
// groups and their labels are read here.
void BasicPanel::buildShortcuts()
{
    // Both variants of a control share one group, so the same keys serve the Kelvin and the
    // non-Kelvin slider.
    registerSliderShortcuts({ temperatureSlider_, kelvinTemperatureSlider_ }, QStringLiteral("temp"), Qt::Key_E,
                            Qt::Key_R);
    registerSliderShortcuts({ tintSlider_, kelvinTintSlider_ }, QStringLiteral("tint"), Qt::Key_Q, Qt::Key_W);
    registerSliderShortcuts({ exposureSlider_ }, QStringLiteral("exposure"), Qt::Key_D, Qt::Key_F);
    registerSliderShortcuts({ contrastSlider_ }, QStringLiteral("contrast"), Qt::Key_A, Qt::Key_S);
    // One slider per process version branch, as focusedSlider() distinguishes them; whites and
    // blacks need only two.
    registerSliderShortcuts({ highlightsSlider1_, highlightsSlider2_, highlightsSlider3_ },
                            QStringLiteral("highlights"), Qt::Key_G, Qt::Key_H);
    registerSliderShortcuts({ shadowsSlider1_, shadowsSlider2_, shadowsSlider3_ }, QStringLiteral("shadows"),
                            Qt::Key_C, Qt::Key_V);
    registerSliderShortcuts({ whitesSlider_, whitesSlider3_ }, QStringLiteral("whites"), Qt::Key_B, Qt::Key_N);
    registerSliderShortcuts({ blacksSlider_, blacksSlider3_ }, QStringLiteral("blacks"), Qt::Key_Z, Qt::Key_X);
    // This group and the haze one name no letters and pass Key_unknown for both directions.
    registerSliderShortcuts({ dynamicContrastSlider_ }, QStringLiteral("dynamicContrast"), Qt::Key_unknown,
                            Qt::Key_unknown);
    registerSliderShortcuts({ hazeSlider_ }, QStringLiteral("hazeLevel"), Qt::Key_unknown, Qt::Key_unknown);
    registerSliderShortcuts({ claritySlider_ }, QStringLiteral("clarity"), Qt::Key_O, Qt::Key_P);
    registerSliderShortcuts({ vibranceSlider_ }, QStringLiteral("vibrance"), Qt::Key_U, Qt::Key_I);
    registerSliderShortcuts({ saturationSlider_ }, QStringLiteral("saturation"), Qt::Key_T, Qt::Key_Y);

    const QStringList category { tr("Creative Editing"), tr("Basic Panel") };
    // A table of member function pointers, so that one loop can register and connect all the
    // actions. QT_TR_NOOP only marks a title for translation; the tr() calls in the loop look it
    // up at run time.
    const struct
    {
        const char* identifier;
        const char* title;
        void (BasicPanel::*slot)();
    } own[] = {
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
    ShortcutManager* shortcuts = ShortcutManager::instance();
    for (const auto& entry : own) {
        const QString identifier = QLatin1String(entry.identifier);
        // The empty key list means that these actions are registered without a default key
        // sequence.
        QAction* action = shortcuts->addWindowAction(identifier, tr(entry.title), QList<QKeySequence>(),
                                                     new QAction(tr(entry.title), this));
        // Without an action there is nothing to connect, so the entry is left out of
        // shortcutActions_ and shortcutAction() returns null for it.
        if (!action)
            continue;
        addAction(action);
        shortcuts->setDefaultCategory(identifier, category);
        shortcutActions_.insert(identifier, action);
        connect(action, &QAction::triggered, this, entry.slot);
    }
}

// Describes the sliders as one group, lets SliderShortcuts create the actions and merges them into
// shortcutActions_. An identifier that is already there gets its action replaced, so names must
// differ between groups.
void BasicPanel::registerSliderShortcuts(const QList<SliderControl*>& sliders, const QString& name, int downKey,
                                         int upKey)
{
    SliderShortcuts::Group group;
    group.sliders = sliders;
    group.identifier = name;
    // The first slider's label names the whole group, so the order of the list matters.
    group.title = sliders.isEmpty() ? QString() : sliders.first()->labelText();
    group.category = QStringList { tr("Creative Editing"), tr("Basic Panel") };
    group.downKey = downKey;
    group.upKey = upKey;
    group.withReset = true;
    const QHash<QString, QAction*> actions = SliderShortcuts::add(this, group);
    for (auto it = actions.cbegin(); it != actions.cend(); ++it)
        shortcutActions_.insert(it.key(), it.value());
}

// Returns null for an identifier that was not registered, since value() then gives a
// default-constructed pointer.
QAction* BasicPanel::shortcutAction(const QString& identifier) const
{
    return shortcutActions_.value(identifier);
}

// Maps the focused key to the slider that fits the current mode and process version. The key names
// a control rather than a widget, so the result can change while the key stays the same: with
// version 2 the highlights key gives highlightsSlider2_, with version 3 highlightsSlider3_.
SliderControl* BasicPanel::focusedSlider()
{
    // -1 means that nothing has been focused yet. The first use settles on the start of the ring
    // and stores it, which is why this method isn't const.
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
    if (key == fourCharCode("CFch"))
        return version == 1 ? highlightsSlider1_ : version == 2 ? highlightsSlider2_ : highlightsSlider3_;
    if (key == fourCharCode("CFcs"))
        return version == 1 ? shadowsSlider1_ : version == 2 ? shadowsSlider2_ : shadowsSlider3_;
    // Versions 1 and 2 share a slider here, unlike highlights and shadows; blacks below follow the
    // same split.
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
    // The fallback for every key not matched above, so a key added to the ring without a branch
    // here would drive exposure.
    return exposureSlider_;
}

namespace {

// Sets the focus property on the slider, then has the style unpolish and polish its label. Qt
// doesn't re-evaluate style sheet rules that depend on a dynamic property when the property
// changes, so without this the label could keep its old look.
void restyleLabel(SliderControl* slider, bool focused)
{
    slider->setProperty("FocusedSlider", focused);
    // A slider without a child of this name still gets the property, but nothing is restyled.
    if (auto* label = slider->findChild<QLabel*>(QStringLiteral("SliderLabel"))) {
        label->style()->unpolish(label);
        label->style()->polish(label);
    }
}

} // namespace

void BasicPanel::highlightFocusedSlider()
{
    restyleLabel(focusedSlider(), true);
    // Starting a running QTimer restarts it, so each further key press extends the highlight.
    focusHighlightTimer_->start();
}

void BasicPanel::clearFocusHighlight()
{
    // The check keeps focusedSlider() from choosing a first slider merely because a highlight is
    // being cleared.
    if (focusedKey_ != -1)
        restyleLabel(focusedSlider(), false);
}

void BasicPanel::announceFocusedSlider()
{
    // With no window services the message is skipped; the focus has moved all the same.
    if (EditWindowServices* services = window())
        services->showUIActionNotification(tr("Modifying %1").arg(focusedSlider()->labelText()), 2000);
}

// The order matters: the old highlight is cleared while focusedKey_ still names the old slider.
// Were the key moved first, the old label would stay highlighted. The version goes to the ring
// together with the key, and the new slider is then highlighted and announced.
void BasicPanel::focusNextSlider()
{
    clearFocusHighlight();
    focusedKey_ = BasicPanelFocusRing::next(focusedKey_, processEngineVersion_);
    highlightFocusedSlider();
    announceFocusedSlider();
}

void BasicPanel::focusPreviousSlider()
{
    clearFocusHighlight();
    focusedKey_ = BasicPanelFocusRing::previous(focusedKey_, processEngineVersion_);
    highlightFocusedSlider();
    announceFocusedSlider();
}

// Steps the focused slider, then shows which one moved. If nothing has been focused yet,
// focusedSlider() picks the first of the ring, so the key works without choosing a slider
// beforehand. This and the five step methods below show no notification, unlike a focus move.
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

// Differs from the plain step only in the slider method called; the size of a step is left to
// SliderControl.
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
