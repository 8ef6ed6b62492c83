#pragma once

#include "BFColor.h"

#include <QFrame>

// The colour panel's swatch: the new colour above the colour the dialog
// was opened with; a click on the lower half goes back to that one.
class BFColorShowLabel : public QFrame
{
    Q_OBJECT
public:
    BFColorShowLabel(QWidget* parent, const BFColor& initial);

    void setColor(const QColor& color) { m_color = BFColor(color); }
    void setColor(const BFColor& color) { m_color = color; }
    BFColor color() const { return m_color; }
    BFColor initialColor() const { return m_initial; }
    // The lower half of the content, in widget coordinates.
    QRect initialColorRect() const;

signals:
    void colorReverted(BFColor original_color);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    BFColor m_color;
    BFColor m_initial;
    bool m_pressed = false;
};
