/*
 * Relays in both directions: the panel's calls leave as signals, and pushed values come back as a
 * signal if their key is one of keys_.
 */
#include "ParameterControlSignaller.h"

ParameterControlSignaller::ParameterControlSignaller(const QVector<int>& keys) : keys_(keys) {}

void ParameterControlSignaller::signalValue(int key, const QVariant& value)
{
    emit ValueChanged(key, value);
}

void ParameterControlSignaller::signalValues(const QList<QPair<int, QVariant> >& values)
{
    emit ValuesChanged(values);
}

void ParameterControlSignaller::emitAddUndoStep(const QVariant& description)
{
    emit AddUndoStep(description);
}

void ParameterControlSignaller::SetValueWithKey(int key, QVariant value)
{
    if (!keys_.contains(key))
        return;
    // Signals are unblocked for this one emission, and the caller's blocking state is put back
    // afterwards.
    const bool wasBlocked = blockSignals(false);
    emit valueSignalled(key, value);
    blockSignals(wasBlocked);
}
