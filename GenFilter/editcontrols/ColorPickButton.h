#pragma once

#include <QRgb>
#include <QToolButton>

class QGraphicsView;

// An eyedropper: a click starts a pick across the whole application, the
// next release over the preview picks the colour under the pointer. The
// pick also ends, picking nothing, on Escape, when the application loses
// the focus and when the button goes, so the cursor always comes back.
class ColorPickButton : public QToolButton
{
    Q_OBJECT

public:
    // level: -1 black, 0 gray, 1 white.
    ColorPickButton(int level, QWidget* parent = nullptr);
    ~ColorPickButton() override;

    int level() const { return level_; }
    bool isPicking() const { return picking_; }

    // The 8-bit ProPhoto RGB of the view's pixel at position, opaque.
    static QRgb pickColor(QGraphicsView* view, QPoint position);

signals:
    void colorSelected(int level, QRgb color);
    void ChangeShowOriginal(bool showOriginal);

public slots:
    void GetColor();

protected:
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    // Removes the filter and the cursor; with a view, picks from it.
    void endPick();

    bool picking_ = false;
    int level_ = 0;
};
