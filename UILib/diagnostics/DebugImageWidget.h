#pragma once

#include "DebugImageRecord.h"
#include "PosAndScale.h"

#include <QPointF>
#include <QWidget>

// One window of the debug image viewer: the image at a zoom and pan, a cross
// at the image point under the mouse (which linked windows share), and a
// title with the name, sample type, the values under the cursor, the area,
// the zoom and the position.
class DebugImageWidget : public QWidget
{
    Q_OBJECT

public:
    DebugImageWidget();

    void setImageRecord(const DebugImageRecord& record);
    PosAndScale posAndScale() const { return view_; }
    QPointF virtualCursor() const { return cursor_; }
    // The title the sub-window gets; also without a sub-window, for tests.
    QString titleText() const;
    QPointF widgetToImage(const QPointF& point) const;

signals:
    void positionAndScaleChanged(QString str, PosAndScale posScale);
    void virtualCursorChanged(QString str, QPointF posScale);
    void windowClosing(QString str);

public slots:
    void updateTitle();
    void setPosAndScale(PosAndScale posScale, bool emitSignal = false);
    void setVirtualCursorPos(QPointF pos, bool emitSignal = false);
    void onFitPressed();

protected:
    void paintEvent(QPaintEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    QSizeF shownSize() const;
    QPointF widgetCentre() const;
    QPointF imageCentre() const;
    void fit();
    void panBy(const QPointF& delta);

    bool fitMode_ = true;
    QString name_;
    BFImageBufferPtr source_;
    BFImageBufferPtr display_;
    QImage image_;
    QString info_;
    int mode_ = 0;
    PosAndScale view_;
    QPointF cursor_;
    bool dragging_ = false;
    QPointF lastMouse_;
};
