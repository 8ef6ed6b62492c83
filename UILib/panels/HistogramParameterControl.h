#pragma once

#include "ParameterControl.h"

#include <QLocale>
#include <QVector>

class ParameterBatch;

// The histogram as a tone control: five bands across its width edit Blacks,
// Shadows, Exposure, Highlights and Whites when dragged sideways. Never shown
// itself; the histogram widget feeds it pointer positions and the editing
// window registers it like any other control.
class HistogramParameterControl : public ParameterControl
{
    Q_OBJECT

public:
    struct DragRegion
    {
        int startPercent;
        int widthPercent;
        int key;
        // The display mode shown while Alt is held during a drag.
        int clippingDisplayMode;
        double minimum;
        double maximum;
        QVariant value;  // invalid until the window sends one
    };

    HistogramParameterControl();
    ~HistogramParameterControl() override;

    QVector<int> GetParameterKeys() const override;

    const QVector<DragRegion>& regions() const { return regions_; }
    int activeDragRegion() const { return active_; }
    const DragRegion* activeRegion() const;
    // percent: of the widget's width; outside every band (or -1) is none.
    void setActiveDragRegionAt(int percent);
    bool hasDefaultValues() const { return hasDefaults_; }
    QString activeStatus() const { return status_; }
    bool isDragging() const { return dragged_ >= 0; }

    void beginDrag(bool showClipping);
    // fraction: of the band's whole range, signed.
    void drag(double fraction);
    void endDrag();

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void resetLuminance();
    void resetActiveDragRegion();

signals:
    // The edited key as an int, or the text "Reset Luminance".
    void AddUndoStep(QVariant description);
    void activeDragRegionChanged(int activeDragRegionIndex);
    void hasDefaultValuesChanged(bool hasDefaultValues);
    void activeStatusChanged(QString activeStatus);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void updateActiveStatus();
    void updateHasDefaultValues();
    void setClippingShown(bool shown);
    static bool sameValue(const QVariant& a, const QVariant& b);

    QLocale locale_;
    QVector<DragRegion> regions_;
    ParameterBatch* batch_;
    int active_ = -1;
    int dragged_ = -1;
    QVariant dragStart_;
    bool hasDefaults_ = true;
    bool clippingShown_ = false;
    QString status_;
};
