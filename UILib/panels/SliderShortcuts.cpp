/*
 * Turns one table of steps into shortcut actions that call slots on a group's sliders. add
 * registers the steps under the group's identifier plus a suffix; identifiers forms the same names
 * from the same table, so they can be listed without a panel. Once both normal steps are
 * registered, add also writes their keys into the sliders' tool tips and rewrites them when either
 * action changes.
 */
#include "SliderShortcuts.h"

#include "ShortcutManager.h"
#include "SliderControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace SliderShortcuts {

namespace {

// The context has to match the one in the QT_TRANSLATE_NOOP entries below; otherwise the lookup
// falls back to the English text.
QString tr(const char* text)
{
    return QCoreApplication::translate("SliderShortcuts", text);
}

// The modifier is combined with the group's up or down key, as the up flag chooses. A reset row
// gets no default key, so both are ignored there.
struct Step
{
    const char* suffix;
    const char* title;
    int modifier;
    bool up;
    bool reset;
    void (SliderControl::*slot)();
};

// add looks up "StepDown" and "StepUp" by these exact suffixes; a suffix changed here alone would
// leave the tool tips without keys.
const Step kSteps[] = {
    { "LargeStepDown", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Large Step Down"), Qt::SHIFT, false, false,
      &SliderControl::shortcutLargeStepDown },
    { "StepDown", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Step Down"), 0, false, false,
      &SliderControl::shortcutStepDown },
    { "SmallStepDown", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Small Step Down"), Qt::ALT, false, false,
      &SliderControl::shortcutSmallStepDown },
    { "LargeStepUp", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Large Step Up"), Qt::SHIFT, true, false,
      &SliderControl::shortcutLargeStepUp },
    { "StepUp", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Step Up"), 0, true, false, &SliderControl::shortcutStepUp },
    { "SmallStepUp", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Small Step Up"), Qt::ALT, true, false,
      &SliderControl::shortcutSmallStepUp },
    { "Reset", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Reset"), 0, false, true,
      &SliderControl::sliderWasDoubleClicked },
};

} // namespace

QStringList identifiers(const QString& name, bool withReset)
{
    QStringList all;
    for (const Step& entry : kSteps)
        if (!entry.reset || withReset)
            all << name + QLatin1String(entry.suffix);
    return all;
}

// Neither action may be null. With J for down and no key for up, "Amount" becomes "Amount (J,
// none)".
QString toolTip(const QString& base, const QAction* stepDown, const QAction* stepUp)
{
    QString down = stepDown->shortcut().toString(QKeySequence::NativeText);
    QString up = stepUp->shortcut().toString(QKeySequence::NativeText);
    if (down.isEmpty() && up.isEmpty())
        return base;
    if (down.isEmpty())
        down = tr("none");
    if (up.isEmpty())
        up = tr("none");
    return base + QStringLiteral(" (%1, %2)").arg(down, up);
}

QHash<QString, QAction*> add(QWidget* panel, const Group& group)
{
    QHash<QString, QAction*> registered;
    if (group.sliders.isEmpty())
        return registered;
    // Read once from the first slider, before any keys are added, so that each refresh starts from
    // the bare text. All sliders of the group get this text.
    const QString baseToolTip = group.sliders.first()->toolTip();
    // Without a usable key the list is empty, so a modifier never stands alone as a shortcut.
    const auto keys = [](int modifier, int key) {
        return key == Qt::Key_unknown || key == 0 ? QList<QKeySequence>()
                                                  : QList<QKeySequence>{ QKeySequence(modifier | key) };
    };
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QList<SliderControl*> sliders = group.sliders;
    for (const Step& entry : kSteps) {
        if (entry.reset && !group.withReset)
            continue;
        const QString identifier = group.identifier + QLatin1String(entry.suffix);
        const QList<QKeySequence> defaults =
            entry.reset ? QList<QKeySequence>() : keys(entry.modifier, entry.up ? group.upKey : group.downKey);
        // The new action is a child of the panel. When the manager returns null the step is
        // skipped and is missing from the result.
        QAction* action = shortcuts->addWindowAction(identifier, tr(entry.title).arg(group.title), defaults,
                                                     new QAction(tr(entry.title).arg(group.title), panel));
        if (!action)
            continue;
        panel->addAction(action);
        shortcuts->setDefaultCategory(identifier, group.category);
        registered.insert(identifier, action);
        const auto slot = entry.slot;
        // A lone slider is stepped even while hidden. In a larger group isVisibleTo picks the
        // sliders shown within the panel, whether or not the panel itself is on screen. The panel
        // as context ends the connection when it is destroyed.
        QObject::connect(action, &QAction::triggered, panel, [panel, sliders, slot] {
            for (SliderControl* slider : sliders)
                if (sliders.size() == 1 || slider->isVisibleTo(panel))
                    (slider->*slot)();
        });
    }
    QAction* stepDown = registered.value(group.identifier + QStringLiteral("StepDown"));
    QAction* stepUp = registered.value(group.identifier + QStringLiteral("StepUp"));
    if (!stepDown || !stepUp)
        return registered;
    const auto refresh = [sliders, baseToolTip, stepDown, stepUp] {
        for (SliderControl* slider : sliders)
            slider->setControlToolTip(toolTip(baseToolTip, stepDown, stepUp));
    };
    refresh();
    for (QAction* action : { stepDown, stepUp })
        QObject::connect(action, &QAction::changed, panel, refresh);
    return registered;
}

} // namespace SliderShortcuts
