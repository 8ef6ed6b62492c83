#pragma once

#include "ParameterControl.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>
#include <QVector>

// A parameter control for window tests: it records every value pushed into
// it, and an echoing one answers a push with ValueChanged as a control does
// whose inner widgets emit while they are being filled.
class RecordingParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit RecordingParameterControl(QVector<int> keys, bool echoes = false)
        : keys_(std::move(keys))
        , echoes_(echoes)
    {
    }

    QVector<int> GetParameterKeys() const override { return keys_; }
    // The user moves the control.
    void change(int key, const QVariant& value, const QString& undoText = QString())
    {
        shown_[key] = value;
        emit ValueChanged(key, value);
        if (!undoText.isEmpty())
            emit AddUndoStep(QVariant(undoText));
    }
    QVariant shown(int key) const { return shown_.value(key); }

    QList<QPair<int, QVariant>> pushes;

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override
    {
        pushes << qMakePair(key, value);
        shown_[key] = value;
        if (echoes_)
            emit ValueChanged(key, value);
    }

private:
    QVector<int> keys_;
    bool echoes_ = false;
    QHash<int, QVariant> shown_;
};
