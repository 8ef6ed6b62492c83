#pragma once

#include "ColorLabelPicker.h"
#include "RotatorGraphicsWidget.h"

// The colour label as a graphics-scene item, for the library grid's
// thumbnail controls: a click steps Unset, Red ... Purple.
class ColorLabelPickerGraphicsWidget : public RotatorGraphicsWidget
{
    Q_OBJECT
    Q_PROPERTY(ColorLabelPicker::ColorLabel colorLabel READ colorLabel WRITE setColorLabel NOTIFY colorLabelChanged)

public:
    explicit ColorLabelPickerGraphicsWidget(QGraphicsItem* parent = nullptr);

    ColorLabelPicker::ColorLabel colorLabel() const;

public slots:
    void setColorLabel(ColorLabelPicker::ColorLabel colorLabel);

signals:
    void colorLabelChanged(ColorLabelPicker::ColorLabel colorLabel);
    void clicked(ColorLabelPicker::ColorLabel colorLabel);

private slots:
    void onValueChanged(int value);
    void onClicked(int value);
};
