#pragma once

#include "ParameterControl.h"

#include <QColor>

class ColorBar;
class HueSlider;
class QLabel;

// One colour parameter ("RGB: 255 132 0 "): a hue slider over the spectrum
// at the colour's saturation and brightness, and a swatch that opens the
// colour dialog with a live preview.
class DynamicColorControl : public ParameterControl
{
    Q_OBJECT

public:
    DynamicColorControl(int key, const QString& label, const QString& toolTip, int labelWidth,
                        QWidget* parent = nullptr);

    QVector<int> GetParameterKeys() const override { return {key_}; }
    QColor color() const;
    // Shows the colour on the swatch and slider; emits nothing.
    void setColor(const QColor& color);

    HueSlider* hueSlider() const { return hueSlider_; }
    ColorBar* colorBar() const { return colorBar_; }
    QLabel* label() const { return label_; }

    // The parameter text of a colour: "RGB: r g b ".
    static QString colorText(const QColor& color);

signals:
    void AddUndoStep(const QVariant& description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void hueChanged(int newHue);
    void SendUndoStep();
    void colorInDialogChanged(const QColor& newColor, bool Accepted);

private:
    void showOnSlider(const QColor& color);

    int key_;
    QLabel* label_ = nullptr;
    HueSlider* hueSlider_ = nullptr;
    ColorBar* colorBar_ = nullptr;
};
