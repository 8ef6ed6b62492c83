#pragma once

#include <QLineEdit>

namespace amplon {

// The preview's zoom as a typed percentage: typed text becomes a zoom
// factor of 0.01 .. 1.0 (NewZoomLevel), and the preview's zoom is shown.
// Digits and the full stop are all that can be typed.
class ZoomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit ZoomLineEdit(QWidget* parent = nullptr);

    double zoom = 1.0;
    QString lastText;

signals:
    void NewZoomLevel(double zoom);

public slots:
    void textModified();
    void newZoomValue(double newZoom);

protected:
    bool event(QEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    // Only digits and the full stop are typed; Ctrl+Z and Ctrl+Y go to the
    // window.
    void keyPressEvent(QKeyEvent* event) override;

private:
    static bool isWindowUndo(QKeyEvent const* event);
};

} // namespace amplon
