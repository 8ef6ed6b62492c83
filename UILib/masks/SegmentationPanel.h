#pragma once

#include <QWidget>

class PolygonPreviewControl;
class PolygonTools;
class QLabel;
class QToolButton;

// The Selection sub-panel of the Brushing panel: which polygon the preview
// draws next (include or exclude), and clearing the selection. The polygon
// control on the preview does the drawing.
class SegmentationPanel : public QWidget
{
    Q_OBJECT

public:
    SegmentationPanel(PolygonPreviewControl* polygons, QWidget* parent = nullptr);

    QToolButton* includeButton() const { return include; }
    QToolButton* excludeButton() const { return exclude; }
    QToolButton* clearButton() const { return clearAll; }
    PolygonTools* overlayOptionsButton() const { return overlayOptions; }
    // Brings the count and the buttons in line with the polygon control.
    void refresh();

signals:
    // A change for the mask, with its undo description (none: no step).
    void segmentationChanged(const QString& description);

private:
    PolygonPreviewControl* polygonControl;
    QToolButton* include = nullptr;
    QToolButton* exclude = nullptr;
    QToolButton* clearAll = nullptr;
    QLabel* count = nullptr;
    PolygonTools* overlayOptions = nullptr;
};
