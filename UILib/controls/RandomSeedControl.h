#pragma once

#include "MinimalStandardRandom.h"
#include "ParameterControl.h"

class LvPushButton;
class QLineEdit;

// The seed of an effect with a random element: a button that draws a new
// seed (1..9998) and a four-digit field to type one. Every change it makes
// leaves as ValueChanged(key, seed) and an undo step.
class RandomSeedControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit RandomSeedControl(int key, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return {key_}; }
    int seed() const { return seed_; }
    QLineEdit* seedField() const { return field_; }
    LvPushButton* button() const { return button_; }

signals:
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    // A new seed when value is non-zero, 0 otherwise.
    void OnButtonPressed(int value);
    void OnButtonPressed();

protected slots:
    void OnValueChanged();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int key_;
    int minimum_ = 1;
    int maximum_ = 9999;
    int seed_ = 1;
    LvPushButton* button_;
    QLineEdit* field_;
    MinimalStandardRandom random_;
};
