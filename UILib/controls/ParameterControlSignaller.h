#pragma once

#include "ParameterControl.h"

// A parameter control without content, for a panel that computes values
// itself (a preset, a profile, an engine switch): the panel emits through it,
// and the values the window pushes back arrive as valueSignalled, even while
// the signaller's signals are blocked (the window blocks them as it pushes).
class ParameterControlSignaller : public ParameterControl
{
    Q_OBJECT

public:
    explicit ParameterControlSignaller(const QVector<int>& keys);

    QVector<int> GetParameterKeys() const override { return keys_; }

    void signalValue(int key, const QVariant& value);
    void signalValues(const QList<QPair<int, QVariant> >& values);
    void emitAddUndoStep(const QVariant& description);

signals:
    void AddUndoStep(QVariant description);
    void valueSignalled(int key, QVariant value);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

private:
    QVector<int> keys_;
};
