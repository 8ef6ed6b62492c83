#pragma once

#include <QWidget>

class QLabel;
class QVBoxLayout;

namespace amplon {

// The table under the size controls: the source's (or, in the crop mode,
// the crop's) width and height in pixels, the output's, and the scale in
// percent. It reads the current parameters and asks for the mode whenever
// it repaints.
class AmplonResizeReportView : public QWidget
{
    Q_OBJECT

public:
    AmplonResizeReportView();

    // "250%" for 250.4.
    static QString PercentText(double value);

    QLabel* headerLabel;
    QLabel* sourceWidth;
    QLabel* sourceHeight;
    QLabel* outputWidth;
    QLabel* outputHeight;
    QLabel* widthPercent;
    QLabel* heightPercent;
    // Shown while an output side is at the smallest size: says what that is.
    QLabel* smallestNote;

signals:
    void NeedMode();

public slots:
    void UpdateMode(int mode);
    void UpdateAfterCropRectangleSizeChanged();
    // An output side in pixels and the source side it is measured against.
    void UpdateWidthFromUI(double pixels, double originalPixels);
    void UpdateHeightFromUI(double pixels, double originalPixels);
    // Asks for the mode once the parameters pushed now have settled, and
    // refreshes the table from them then: painting never refreshes it.
    void scheduleRefresh();
    // No image: no sizes.
    void clearSizes();

private:
    void UpdateFromOriginalSize();
    void updateSide(double pixels, double originalPixels, QLabel* source, QLabel* output, QLabel* percent);
    // The output labels from the parameters' "SSrw" and "SSrh".
    void showOutput(double rw, double rh);

    void showSmallestNote();

    bool refreshPending = false;
    double outputWidthPixels = 0.0;
    double outputHeightPixels = 0.0;
};

} // namespace amplon
