#pragma once

#include <QLineEdit>

namespace amplon {

// The preview's zoom as a typed percentage: typed text becomes a zoom
// factor of 0.01 .. 1.0 (NewZoomLevel), and the preview's zoom is shown.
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
    void focusOutEvent(QFocusEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace amplon
