/*
 * Implements both resets on top of the virtual SetValueWithKey: the control shows a default first,
 * and the signal for it is emitted here because that call emits nothing.
 */
#include "ParameterControl.h"

#include "ChildSignals.h"
#include "ParameterRegistry.h"

ParameterControl::ParameterControl(QWidget* parent) : QWidget(parent)
{
    // Queued connections need the list type registered; the static does it once, with the first
    // control built.
    static const int registered = qRegisterMetaType<QList<QPair<int, QVariant> > >();
    Q_UNUSED(registered)
}

ParameterControl::~ParameterControl()
{
    // QWidget's destructor deletes the children later, when the slots of this object are already
    // gone.
    ChildSignals::cutFrom(this);
}

void ParameterControl::ResetToDefaults()
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    for (const int key : GetParameterKeys()) {
        if (!registry.contains(key))
            continue;
        const QVariant value = registry.defaultValue(key);
        SetValueWithKey(key, value);
        emit ValueChanged(key, value);
    }
}

void ParameterControl::ResetToDefaultsBatched()
{
    const ParameterRegistry& registry = ParameterRegistry::instance();
    QList<QPair<int, QVariant> > values;
    for (const int key : GetParameterKeys()) {
        if (!registry.contains(key))
            continue;
        const QVariant value = registry.defaultValue(key);
        SetValueWithKey(key, value);
        values.append({key, value});
    }
    emit ValuesChanged(values);
}
