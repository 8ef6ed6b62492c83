#include "SliderShortcuts.h"

#include "ShortcutManager.h"
#include "SliderControl.h"

#include <QAction>
#include <QCoreApplication>
#include <QWidget>

namespace SliderShortcuts {

namespace {

QString tr(const char* text)
{
    return QCoreApplication::translate("SliderShortcuts", text);
}

} // namespace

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
    const QString baseToolTip = group.sliders.first()->toolTip();
    const auto keys = [](int modifier, int key) {
        return key == Qt::Key_unknown || key == 0 ? QList<QKeySequence>()
                                                  : QList<QKeySequence>{ QKeySequence(modifier | key) };
    };
    const struct
    {
        const char* suffix;
        const char* title;
        QList<QKeySequence> defaults;
        void (SliderControl::*slot)();
    } actions[] = {
        { "LargeStepDown", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Large Step Down"), keys(Qt::SHIFT, group.downKey),
          &SliderControl::shortcutLargeStepDown },
        { "StepDown", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Step Down"), keys(0, group.downKey),
          &SliderControl::shortcutStepDown },
        { "SmallStepDown", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Small Step Down"), keys(Qt::ALT, group.downKey),
          &SliderControl::shortcutSmallStepDown },
        { "LargeStepUp", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Large Step Up"), keys(Qt::SHIFT, group.upKey),
          &SliderControl::shortcutLargeStepUp },
        { "StepUp", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Step Up"), keys(0, group.upKey),
          &SliderControl::shortcutStepUp },
        { "SmallStepUp", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Small Step Up"), keys(Qt::ALT, group.upKey),
          &SliderControl::shortcutSmallStepUp },
        { "Reset", QT_TRANSLATE_NOOP("SliderShortcuts", "%1 Reset"), {}, &SliderControl::sliderWasDoubleClicked },
    };
    ShortcutManager* shortcuts = ShortcutManager::instance();
    const QList<SliderControl*> sliders = group.sliders;
    for (const auto& entry : actions) {
        if (!group.withReset && qstrcmp(entry.suffix, "Reset") == 0)
            continue;
        const QString identifier = group.identifier + QLatin1String(entry.suffix);
        QAction* action = shortcuts->addWindowAction(identifier, tr(entry.title).arg(group.title), entry.defaults,
                                                     new QAction(tr(entry.title).arg(group.title), panel));
        if (!action)
            continue;
        panel->addAction(action);
        shortcuts->setDefaultCategory(identifier, group.category);
        registered.insert(identifier, action);
        const auto slot = entry.slot;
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
