#pragma once

#include "BFColorComponentValue.h"

#include <QColor>
#include <QFrame>

#include <memory>

// The colour dialog's field: a square over the dominant component's two
// companions (x the first, y the second, the top the largest), at the
// strip's value, with a cross at the current colour.
class BFColorPicker : public QFrame
{
    Q_OBJECT
public:
    explicit BFColorPicker(QWidget* parent = nullptr);
    ~BFColorPicker() override;

    QSize sizeHint() const override;

    // In content coordinates (inside the frame).
    int firstValueAt(int x) const;
    int secondValueAt(int y) const;
    QColor colorAt(QPoint point) const;
    QPoint crossPosition() const;
    void setCrossPosition(QPoint point);

    BFColorComponentValue first() const { return m_first; }
    BFColorComponentValue second() const { return m_second; }

signals:
    void newNonDominantValues(BFColorComponentValue _1stComponent, BFColorComponentValue _2ndComponent);
    void needCurrentColor();

public slots:
    void setDominantColorComponent(DominantComponentId new_component);
    void setDominantValue(int value);
    void setCurrentColor(QColor color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void pickAt(QPointF position);

    std::unique_ptr<QPixmap> m_cache;
    int m_value = 100;
    BFColorComponentValue m_first{0, 0.0f};
    BFColorComponentValue m_second{1, 0.0f};
    DominantComponentId m_dominant = ColorComponents::kDefault;
};
