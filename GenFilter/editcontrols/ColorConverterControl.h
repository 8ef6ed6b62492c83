#pragma once

#include "ParameterControl.h"

class IntSliderControl;

// The colour sensitivity of a black and white conversion: eight sliders, one
// per colour range, that travel together as one text of eight integers
// ("0 40 -10 0 -40 10 0 0", reds, yellows, greens, cyans, blues, magentas,
// oranges, purples).
class ColorConverterControl : public ParameterControl
{
    Q_OBJECT

public:
    static constexpr int kChannels = 8;

    explicit ColorConverterControl(int key, QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return {key_}; }

    // The stored value of channel 0..7; 0 for another index.
    int channelValue(int channel) const;
    // Shows a value on the channel's slider, silently; nothing is stored.
    void showChannelValue(int channel, int value);
    IntSliderControl* slider(int channel) const { return sliders_[channel]; }

signals:
    void AddUndoStep(const QVariant& description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    virtual void OnSliderValueChanged(int key, QVariant value);
    virtual void UpdateSlidersFromValues();
    virtual void SendUndoStep(const QVariant& description);
    virtual void SendNewValues();

private:
    int key_;
    IntSliderControl* sliders_[kChannels] = {};
    int values_[kChannels] = {};
};
