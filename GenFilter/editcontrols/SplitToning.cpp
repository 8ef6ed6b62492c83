/*
 * Keeps the colour, strength and position of two inks and renders a preview of them in the
 * background. Values arrive from outside through SetValueWithKey, from the ink controls through
 * resendValueChanged and from dragging a handle through eventFilter; all three store the value and
 * call requestUpdate. A timer then runs startGradientUpdate, which gives the worker a snapshot and
 * a shared buffer, and GradientIsReady copies the finished row into the bar. busy_ and pending_
 * keep it to one render at a time, with one more afterwards if something changed meanwhile.
 */
#include "SplitToning.h"

#include "BFColor.h"
#include "BFThreadPool.h"
#include "ClickableLabel.h"
#include "DynamicColorControl.h"
#include "FourCharCode.h"
#include "Handles.h"
#include "IntSliderControl.h"
#include "LabelWidth.h"
#include "SplitToningBar.h"

#include <QImage>
#include <QLabel>
#include <QMouseEvent>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace {

int const kStrength1 = fourCharCode("BW1s");
int const kColor1 = fourCharCode("BW1c");
int const kPosition1 = fourCharCode("BW1p");
int const kStrength2 = fourCharCode("BW2s");
int const kColor2 = fourCharCode("BW2c");
int const kPosition2 = fourCharCode("BW2p");

QString const kWorkerName = QStringLiteral("SplitToningGradientThread");

// Positions pushed in are kept as they came; placing and rendering use 0..100.
int percent(int v)
{
    return std::min(100, std::max(0, v));
}

}  // namespace

SplitToning::SplitToning(QWidget* parent)
    : ParameterControl(parent)
    , filmMode_(fourCharCode("e4cf"))
{
    keys_ = {kStrength1, kColor1, kPosition1, kStrength2, kColor2, kPosition2};
    updateTimer_ = new QTimer(this);
    updateTimer_->setSingleShot(true);
    // Zero milliseconds means the next turn of the event loop, so several values set in a row, as
    // when a preset is applied, lead to one render.
    updateTimer_->setInterval(0);
    connect(updateTimer_, &QTimer::timeout, this, &SplitToning::startGradientUpdate);

    bar_ = new SplitToningBar;
    bar_->setToolTip(
        tr("The color tone of the image in relation to the image brightness.\nClick a color stop to change the color "
           "and amount at that position;\nmove the position to put the color tone in the shadows (left) or "
           "highlights (right)."));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(bar_);
    handle1_ = new Handles(bar_);
    handle2_ = new Handles(bar_);
    for (Handles* handle : {handle1_, handle2_})
    {
        handle->setToolTip(
            tr("Click on one of the two color stops to change color and strength. Click and drag to change position."));
        // The handles are dragged from eventFilter in this class, not by code of their own.
        handle->installEventFilter(this);
    }

    strength1Slider_ = new IntSliderControl(kStrength1, tr("Strength"), tr("Amount of the first color to use"), 0, 100, -1);
    strength1Slider_->setObjectName(QStringLiteral("ink1Strength"));
    color1Control_ = new DynamicColorControl(kColor1, tr("Color 1"), tr("The first color tone"), 1);
    strength2Slider_ =
        new IntSliderControl(kStrength2, tr("Strength"), tr("Amount of the second color to use"), 0, 100, -1);
    strength2Slider_->setObjectName(QStringLiteral("ink2Strength"));
    color2Control_ = new DynamicColorControl(kColor2, tr("Color 2"), tr("The second color tone"), 1);

    // The element type is spelled out because the four pointers have different classes and no
    // common type would be deduced.
    for (ParameterControl* control :
         std::initializer_list<ParameterControl*>{strength1Slider_, color1Control_, strength2Slider_, color2Control_})
        connect(control, &ParameterControl::ValueChanged, this, &SplitToning::resendValueChanged);
    connect(strength1Slider_, &SliderControl::AddUndoStep, this, &SplitToning::SendUndoStep);
    connect(strength2Slider_, &SliderControl::AddUndoStep, this, &SplitToning::SendUndoStep);
    connect(color1Control_, &DynamicColorControl::AddUndoStep, this, &SplitToning::SendUndoStep);
    connect(color2Control_, &DynamicColorControl::AddUndoStep, this, &SplitToning::SendUndoStep);

    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(color1Control_);
    layout->addWidget(strength1Slider_);
    layout->addWidget(color2Control_);
    layout->addWidget(strength2Slider_);
    // Only once they are inside: shown on their own they would open as
    // windows of their own.
    selectInk(1);
    // A little air between the ink's labels and their controls.
    shareLabelWidth({strength1Slider_->label(), strength2Slider_->label(), color1Control_->label(),
                     color2Control_->label()},
                    5);

    worker_ = new UpdateGradientThread;
    // Queued, so the slot runs in this object's thread through its event loop and not in the
    // worker's.
    connect(worker_, &UpdateGradientThread::complete, this, &SplitToning::GradientIsReady, Qt::QueuedConnection);
    BFThreadPool::instance()->addThread(kWorkerName, worker_);
}

SplitToning::~SplitToning()
{
    // A render may still be running on the worker's thread: the worker holds
    // its own share of the buffer and goes once that thread is free again.
    BFThreadPool::instance()->deleteWorker(worker_);
}

void SplitToning::selectInk(int ink)
{
    color1Control_->setVisible(ink == 1);
    strength1Slider_->setVisible(ink == 1);
    color2Control_->setVisible(ink == 2);
    strength2Slider_->setVisible(ink == 2);
    handle1_->setSelected(ink == 1);
    handle2_->setSelected(ink == 2);
}

void SplitToning::placeHandles()
{
    // The track starts 10 pixels in on both sides, like the bar's gradient area. In a bar 220 wide
    // w is 200, and position 50 puts the handle's middle at 50 * 200 / 100 + 10 = 110. Its lower
    // edge sits at y 30, where the gradient begins.
    int const w = bar_->width() - 20;
    auto place = [w](Handles* handle, int position) {
        handle->move(int(percent(position) * w / 100.0 + 10) - handle->width() / 2, 30 - handle->height());
    };
    place(handle1_, position1_);
    place(handle2_, position2_);
}

void SplitToning::forwardToInkControls(int key, const QVariant& value)
{
    strength1Slider_->SetValueWithKey(key, value);
    strength2Slider_->SetValueWithKey(key, value);
    color1Control_->SetValueWithKey(key, value);
    color2Control_->SetValueWithKey(key, value);
}

// Keeps the text as it came for the worker and parses it just to colour the handle. A key other
// than kColor1 counts as ink 2, so callers test the key first.
void SplitToning::storeColor(int key, const QString& text)
{
    BFColor colour;
    colour.fromString(text);
    if (key == kColor1)
    {
        ink1Color_ = text;
        handle1_->setColor(colour.toQColor());
    }
    else
    {
        ink2Color_ = text;
        handle2_->setColor(colour.toQColor());
    }
}

void SplitToning::requestUpdate()
{
    // A timer already running needs no restart: the values are read when it fires, so it picks up
    // the newest.
    if (!updateTimer_->isActive())
        updateTimer_->start();
}

void SplitToning::SetValueWithKey(int key, QVariant value)
{
    if (!keys_.contains(key))
        return;
    forwardToInkControls(key, value);
    if (key == kColor1 || key == kColor2)
        storeColor(key, value.toString());
    else if (key == kPosition1 || key == kPosition2)
    {
        (key == kPosition1 ? position1_ : position2_) = value.toInt();
        placeHandles();
    }
    else
        (key == kStrength1 ? strength1_ : strength2_) = value.toInt();
    requestUpdate();
}

// Takes the value as the film mode without looking at the key, so only a signal that carries the
// film mode may be connected here.
void SplitToning::onValueSignalled(int, QVariant value)
{
    filmMode_ = value.toInt();
    requestUpdate();
}

// An edit made in one of the ink controls. It isn't forwarded to them, since they show it already.
void SplitToning::resendValueChanged(int key, QVariant value)
{
    emit ValueChanged(key, value);
    if (key == kColor1 || key == kColor2)
        storeColor(key, value.toString());
    else if (key == kStrength1)
        strength1_ = value.toInt();
    else if (key == kStrength2)
        strength2_ = value.toInt();
    requestUpdate();
}

void SplitToning::SendUndoStep(const QVariant& v)
{
    emit AddUndoStep(v);
}

void SplitToning::emitInk1Pos()
{
    // Read when the timer fires, not when it was started, so calls queued by several quick moves
    // send the newest position.
    emit ValueChanged(kPosition1, position1_);
    update();
}

void SplitToning::emitInk2Pos()
{
    emit ValueChanged(kPosition2, position2_);
    update();
}

bool SplitToning::eventFilter(QObject* watched, QEvent* event)
{
    if (!isEnabled() || (watched != handle1_ && watched != handle2_))
        return false;
    switch (event->type())
    {
    case QEvent::MouseButtonPress:
    {
        int const ink = watched == handle1_ ? 1 : 2;
        selectInk(ink);
        (ink == 1 ? ink1Dragging_ : ink2Dragging_) = true;
        // Returning true keeps the event from the handle itself.
        return true;
    }
    case QEvent::MouseMove:
    {
        int const w = bar_->width() - 20;
        if ((!ink1Dragging_ && !ink2Dragging_) || w <= 0)
            return true;
        auto* mouse = static_cast<QMouseEvent*>(event);
        int const x = static_cast<QWidget*>(watched)->mapTo(bar_, mouse->localPos().toPoint()).x();
        // The reverse of placeHandles, held to 0..100 so a drag past the end stops there. With w =
        // 200, x = 110 gives 50, and x = 250 gives 120 and so 100.
        int const position = percent(int((x - 10) * 100.0 / w));
        if (ink1Dragging_)
        {
            position1_ = position;
            ink1Moved_ = true;
            QTimer::singleShot(1, this, &SplitToning::emitInk1Pos);
        }
        else
        {
            position2_ = position;
            ink2Moved_ = true;
            QTimer::singleShot(1, this, &SplitToning::emitInk2Pos);
        }
        placeHandles();
        requestUpdate();
        return true;
    }
    case QEvent::MouseButtonRelease:
        // The moved flags tell a drag from a plain click, which selects the ink but adds no undo
        // step.
        if (ink1Moved_)
            emit AddUndoStep(tr("Split Toning;; Ink 1 Changed"));
        if (ink2Moved_)
            emit AddUndoStep(tr("Split Toning;; Ink 2 Changed"));
        ink1Dragging_ = ink2Dragging_ = ink1Moved_ = ink2Moved_ = false;
        return true;
    default:
        return false;
    }
}

void SplitToning::resizeEvent(QResizeEvent* event)
{
    ParameterControl::resizeEvent(event);
    placeHandles();
    // A new width needs a new row; the old one is stretched until it comes.
    requestUpdate();
}

void SplitToning::showEvent(QShowEvent* event)
{
    ParameterControl::showEvent(event);
    placeHandles();
}

void SplitToning::startGradientUpdate()
{
    // A running render writes into the shared buffer, so nothing is started or replaced until it
    // reports back; pending_ notes that another one is due.
    if (busy_)
    {
        pending_ = true;
        return;
    }
    int const w = bar_->width() - 20;
    // Too narrow for a ramp of two samples: nothing to render.
    if (w < 2)
        return;
    if (w != bufferWidth_ || !buffer_)
    {
        // One row of RGB with three bytes a sample, 600 bytes for a width of 200. It is reused
        // until the width changes.
        buffer_ = std::make_shared<std::vector<unsigned char>>(std::size_t(3 * w));
        bufferWidth_ = w;
    }
    worker_->setParameters(filmMode_, percent(position1_), percent(position2_), percent(strength1_),
                           percent(strength2_), ink1Color_, ink2Color_, w, buffer_);
    busy_ = true;
    pending_ = false;
    ++rendersStarted_;
    BFThreadPool* pool = BFThreadPool::instance();
    // Another split toning control may have taken the name since.
    if (pool->nameOf(worker_).isEmpty())
        pool->addThread(kWorkerName, worker_);
    pool->start(worker_);
}

void SplitToning::GradientIsReady()
{
    // The bar keeps its own copy: the next render writes into the buffer.
    bar_->setGradient(QImage(buffer_->data(), bufferWidth_, 1, 3 * bufferWidth_, QImage::Format_RGB888).copy());
    // Cleared after the copy is taken, because from then on a new render may write into the
    // buffer. However many changes came meanwhile, they share one further render.
    busy_ = false;
    if (pending_)
        requestUpdate();
}
