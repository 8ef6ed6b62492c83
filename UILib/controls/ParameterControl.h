#pragma once

#include <QList>
#include <QPair>
#include <QVariant>
#include <QVector>
#include <QWidget>

// The base of every adjustment control. The editing window pushes stored
// values in through SetValueWithKey, which shows them and emits nothing; the
// user's changes leave as ValueChanged (or one ValuesChanged list for a
// compound change). Subclasses declare their own AddUndoStep(QVariant)
// signal where they report undo steps; the window connects it by signature.
class ParameterControl : public QWidget
{
    Q_OBJECT

public:
    explicit ParameterControl(QWidget* parent = nullptr);
    // A control's own children (edit boxes, pick buttons) signal no slot of
    // it once it is being destroyed.
    ~ParameterControl() override;

    // The four-character keys the control edits, in the control's order.
    virtual QVector<int> GetParameterKeys() const = 0;
    // Shows each registered key's default, then emits ValueChanged for it;
    // keys without a registered default are skipped.
    virtual void ResetToDefaults();
    // Shows each registered default and emits one ValuesChanged with all of
    // them (an empty list too).
    virtual void ResetToDefaultsBatched();

signals:
    void ValueChanged(int key, QVariant val);
    void ValuesChanged(QList<QPair<int, QVariant> > parameters);

public slots:
    virtual void SetValueWithKey(int key, QVariant value) = 0;
};


