#pragma once

#include "BFColorComponentValue.h"

#include <QColor>
#include <QWidget>

#include <memory>

// The colour dialog's strip: a vertical gradient along the dominant
// component at the field's two other values, with a marker at the current
// value. Dragging sets the value.
class BFColorLuminancePicker : public QWidget
{
    Q_OBJECT
public:
    explicit BFColorLuminancePicker(QWidget* parent = nullptr);
    ~BFColorLuminancePicker() override;

    // The value scale, 6 pixels below the top to 7 above the bottom.
    int valueAtY(int y) const;
    int yForValue(int value) const;
    QColor colorForValue(int value) const;
    int value() const { return m_value; }

signals:
    void newColor(QColor c);
    void newDominantValue(int dominant_value);
    void needCurrentColor();

public slots:
    void setDominantColorComponent(DominantComponentId new_component);
    void setDominantValue(int v);
    void setNonDominantComponentValues(BFColorComponentValue first, BFColorComponentValue second);
    void setCurrentColor(QColor color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void pickAt(int y);
    void dropCache();

    int m_value = 100;
    BFColorComponentValue m_first{0, 100.0f};
    BFColorComponentValue m_second{1, 100.0f};
    std::unique_ptr<QPixmap> m_cache;
    DominantComponentId m_dominant = ColorComponents::kDefault;
};
