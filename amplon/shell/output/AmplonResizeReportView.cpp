/*
 * Fills a small table with the source size, the output size and the scale in percent. There are
 * two ways in: UpdateMode reads the current parameters and picks the whole photograph or the crop
 * as the source, while UpdateWidthFromUI and UpdateHeightFromUI take one side directly as it is
 * typed. Both remember the output sides in pixels, from which the note about the smallest output
 * is shown or hidden. scheduleRefresh changes nothing itself: it emits NeedMode later, and the
 * table is refreshed when UpdateMode is called in answer.
 */
#include "AmplonResizeReportView.h"

#include <QTimer>

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ImageSize.h"
#include "ParameterKeys.h"
#include "ParameterReaders.h"
#include "SizeChoice.h"

namespace amplon {

namespace {

FilterParameters Current()
{
    // A copy of the parameters as they are now, or an empty set while there is no filter instance.
    // Callers take it once, so the values of one refresh belong together.
    GeneralFilter const* general = GeneralFilter::instance();
    return general ? general->currentParameters : FilterParameters();
}

// A size in percent is of the whole photograph in every mode, as its
// fields say: the table then reports against the photograph, not the crop.
bool InPercent(FilterParameters const& p)
{
    return parameterAsInt(p, keys::ResizeUnit) == SizeChoice::Percent;
}

// A host whose image is not there yet: sizes typed meanwhile have no
// image to be reported of.
bool AwaitingImage()
{
    GeneralFilter const* general = GeneralFilter::instance();
    // False also when there is no filter or no host at all: typed sizes are then still reported.
    // Only a host with an empty layer area holds them back.
    return general && general->hostAdapter && general->hostAdapter->layerArea().IsEmpty();
}

QLabel* Centred(QWidget* parent)
{
    auto* label = new QLabel(parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

} // namespace

AmplonResizeReportView::AmplonResizeReportView()
{
    setToolTip(tr("Original and new document sizes in pixels and percentage"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    headerLabel = Centred(this);
    headerLabel->setText(tr("Original"));
    sourceWidth = Centred(this);
    sourceHeight = Centred(this);
    outputWidth = Centred(this);
    outputHeight = Centred(this);
    widthPercent = new QLabel(this);
    heightPercent = new QLabel(this);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(this));
    header->addWidget(headerLabel, 0, Qt::AlignCenter);
    auto* resized = new QLabel(tr("Resized"), this);
    header->addWidget(resized, 0, Qt::AlignCenter);
    header->addWidget(new QLabel(this), 0, Qt::AlignCenter);
    rows->addLayout(header);
    auto row = [&](QString const& caption, QLabel* source, QLabel* output, QLabel* percent) {
        auto* line = new QHBoxLayout;
        line->addWidget(new QLabel(caption, this), 0, Qt::AlignRight);
        line->addWidget(source);
        line->addWidget(output);
        line->addWidget(percent);
        rows->addLayout(line);
    };
    row(tr("Width"), sourceWidth, outputWidth, widthPercent);
    row(tr("Height"), sourceHeight, outputHeight, heightPercent);
    smallestNote = new QLabel(tr("The smallest output is %1 pixels on a side.").arg(int(ImageSize::kSmallest)), this);
    smallestNote->setObjectName(QStringLiteral("smallestNote"));
    smallestNote->setAlignment(Qt::AlignCenter);
    smallestNote->setVisible(false);
    rows->addWidget(smallestNote);
}

void AmplonResizeReportView::showSmallestNote()
{
    // The half matches the rounding of the labels: with a smallest size of 4, a side of 4.4 reads
    // "4" and counts, while 4.5 reads "5" and does not. Zero stands for no known size and never
    // brings up the note.
    auto atSmallest = [](double pixels) { return pixels > 0.0 && pixels < ImageSize::kSmallest + 0.5; };
    smallestNote->setVisible(atSmallest(outputWidthPixels) || atSmallest(outputHeightPixels));
}

QString AmplonResizeReportView::PercentText(double value)
{
    return QString::number(value, 'f', 0) + QLatin1Char('%');
}

void AmplonResizeReportView::scheduleRefresh()
{
    // However many parameters are pushed in one go, one request is queued for the next turn of the
    // event loop. The flag is cleared before the signal goes out, so a call made while NeedMode is
    // being handled queues a new request instead of being lost. The timer is bound to this view
    // and does not fire once the view is gone.
    if (refreshPending)
        return;
    refreshPending = true;
    QTimer::singleShot(0, this, [this] {
        refreshPending = false;
        emit NeedMode();
    });
}

void AmplonResizeReportView::UpdateMode(int mode)
{
    // Percent turns the crop mode into a report against the whole photograph, heading included. A
    // mode that matches neither branch leaves the table as it stands.
    if (mode == keys::RetargetStretch || mode == keys::RetargetWhole || (mode == keys::RetargetCrop && InPercent(Current())))
    {
        headerLabel->setText(tr("Original"));
        UpdateFromOriginalSize();
    }
    else if (mode == keys::RetargetCrop)
    {
        headerLabel->setText(tr("Crop"));
        UpdateAfterCropRectangleSizeChanged();
    }
}

void AmplonResizeReportView::clearSizes()
{
    for (QLabel* label : {sourceWidth, sourceHeight, outputWidth, outputHeight, widthPercent, heightPercent})
        label->clear();
    // The remembered sides go with the labels, or the note would stay up for a size that is no
    // longer shown.
    outputWidthPixels = outputHeightPixels = 0.0;
    showSmallestNote();
}

void AmplonResizeReportView::showOutput(double rw, double rh)
{
    // The size handed to the render, in its whole pixels: what is written.
    if (!(rw > 0) || !(rh > 0))
        return;
    // Rounded half up, so 1000.5 is written as 1001. A size that is zero, negative or not a number
    // has already returned, leaving the labels as they were.
    outputWidthPixels = std::floor(rw + 0.5);
    outputHeightPixels = std::floor(rh + 0.5);
    outputWidth->setText(QString::number(int(outputWidthPixels)));
    outputHeight->setText(QString::number(int(outputHeightPixels)));
    showSmallestNote();
}

void AmplonResizeReportView::UpdateFromOriginalSize()
{
    FilterParameters const p = Current();
    int const ow = parameterAsInt(p, keys::OriginalWidth), oh = parameterAsInt(p, keys::OriginalHeight);
    // Without an original size there is nothing to divide by; the table keeps what it showed
    // before.
    if (oh <= 0 || ow <= 0)
        return;
    sourceHeight->setText(QString::number(oh));
    sourceWidth->setText(QString::number(ow));
    double const rh = parameterAsDouble(p, keys::Height), rw = parameterAsDouble(p, keys::Width);
    if (rh > 0 && rw > 0)
    {
        // Taken from the unrounded output side: 1500 of an original 3000 gives "50%".
        heightPercent->setText(PercentText(rh / oh * 100.0));
        widthPercent->setText(PercentText(rw / ow * 100.0));
    }
    showOutput(rw, rh);
}

void AmplonResizeReportView::UpdateAfterCropRectangleSizeChanged()
{
    FilterParameters const p = Current();
    // Checked here as well as in UpdateMode, because this slot can be called on its own.
    if (InPercent(p))
        return UpdateFromOriginalSize();
    int const ow = parameterAsInt(p, keys::OriginalWidth), oh = parameterAsInt(p, keys::OriginalHeight);
    if (ow <= 0 || oh <= 0)
        return;
    double const top = parameterAsDouble(p, keys::CropTop), bottom = parameterAsDouble(p, keys::CropBottom);
    double const left = parameterAsDouble(p, keys::CropLeft), right = parameterAsDouble(p, keys::CropRight);
    // The crop edges are fractions of the original, so a height of 3000 with top 0.1 and bottom
    // 0.9 gives 2400 pixels. An empty or reversed crop ends at the test below, before any label is
    // touched and before the division by ch.
    int const ch = int(std::floor(oh * (bottom - top) + 0.5));
    if (ch <= 0)
        return;
    int const cw = int(std::floor(ow * (right - left) + 0.5));
    if (cw <= 0)
        return;
    sourceWidth->setText(QString::number(cw));
    sourceHeight->setText(QString::number(ch));
    double const rh = parameterAsDouble(p, keys::Height), rw = parameterAsDouble(p, keys::Width);
    heightPercent->setText(PercentText(rh / ch * 100.0));
    widthPercent->setText(PercentText(rw / cw * 100.0));
    showOutput(rw, rh);
}

void AmplonResizeReportView::updateSide(double pixels, double originalPixels, QLabel* source, QLabel* output,
                                        QLabel* percent)
{
    // The negated test also turns away a value that is not a number.
    if (!(pixels > 0) || AwaitingImage())
        return;
    output->setText(QString::number(int(std::floor(pixels + 0.5))));
    // With the original side unknown the scale reads "0%" and the source label keeps its text.
    percent->setText(PercentText(originalPixels > 0 ? pixels / originalPixels * 100.0 : 0.0));
    if (int(originalPixels) > 0)
        source->setText(QString::number(int(originalPixels)));
}

void AmplonResizeReportView::UpdateWidthFromUI(double pixels, double originalPixels)
{
    updateSide(pixels, originalPixels, sourceWidth, outputWidth, widthPercent);
    // Kept unrounded, unlike in showOutput; showSmallestNote allows for the fraction.
    if (pixels > 0)
        outputWidthPixels = pixels;
    showSmallestNote();
}

void AmplonResizeReportView::UpdateHeightFromUI(double pixels, double originalPixels)
{
    updateSide(pixels, originalPixels, sourceHeight, outputHeight, heightPercent);
    if (pixels > 0)
        outputHeightPixels = pixels;
    showSmallestNote();
}

} // namespace amplon
