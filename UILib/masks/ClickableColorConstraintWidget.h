#pragma once

#include "ClickableColorWidget.h"
#include "ColorEdit.h"

#include <QBrush>
#include <QList>

// A swatch of one colour constraint (or colour edit): its restricted hue,
// saturation and lightness ranges as horizontal bands, top to bottom; an
// unrestricted constraint shows plain white.
class ClickableColorConstraintWidget : public ClickableColorWidget
{
    Q_OBJECT

public:
    explicit ClickableColorConstraintWidget(QWidget* parent = nullptr);

    void setColorEdit(const ColorEdit& edit);
    const ColorEdit& colorEdit() const { return edit; }
    int bandCount() const { return firstBands.size(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ColorEdit edit;
    QList<QBrush> firstBands;
    QList<QBrush> secondBands;
};
