/*
 * Edits the control points of one channel of the ToneCurveData it is given. Points are keyed by
 * their input, 0 to 1, and the selected one is named by its input, with -1 for none. Moving a
 * point therefore means removing it, setting it anew and selecting it again, for the mouse and the
 * arrow keys alike. Changes are announced by curveChanged as they happen, and AddUndoStep follows
 * when a drag, a burst of keys or a deletion is done.
 */
#include "CurveCanvas.h"

#include "CanvasBar.h"
#include "ContextGrabber.h"
#include "ToneCurveData.h"

#include <QCursor>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <cmath>

namespace {

// Rounds down, so callers add 0.5 to get the nearest pixel. The limits apply after rounding.
int clampInt(double v, int lo, int hi)
{
    return std::min(hi, std::max(lo, int(std::floor(v))));
}

bool isArrowKey(int key)
{
    return key == Qt::Key_Left || key == Qt::Key_Right || key == Qt::Key_Up || key == Qt::Key_Down;
}

float clamp01(float v)
{
    return std::min(1.0f, std::max(0.0f, v));
}

// A rectangle outline through the pixels of both corners.
void drawCornerRect(QPainter& painter, QPoint a, QPoint b)
{
    // With a one pixel pen drawRect covers one pixel more than the size: corners 2 and 5 give a
    // width of 3 and paint pixels 2 to 5.
    painter.drawRect(QRect(a.x(), a.y(), b.x() - a.x(), b.y() - a.y()));
}

QColor const kGrid(72, 72, 72);

}  // namespace

CurveCanvas::CurveCanvas(QWidget* parent, bool gray)
    : QWidget(parent)
    , gray_(gray)
{
    deleteGrabber_ = new ContextGrabber(nullptr, QStringLiteral("Delete"), this);
    connect(deleteGrabber_, &ContextGrabber::actionRequested, this, &CurveCanvas::onDeleteContextTriggered);
    // The slot runs on selection changes here and is called directly on focus changes, since the
    // grab depends on both.
    connect(this, &CurveCanvas::selectionChanged, this, &CurveCanvas::updateDeleteContext);
    setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::MinimumExpanding);
    // Moves are needed without a pressed button too, for the read-out and the cursor shape.
    setMouseTracking(true);
    setFocusPolicy(Qt::ClickFocus);
}

void CurveCanvas::setData(ToneCurveData* data)
{
    data_ = data;
    update();
}

void CurveCanvas::setChannel(int channel)
{
    // Held to 0..3, as channel_ indexes the data's arrays unchecked.
    channel_ = std::min(3, std::max(0, channel));
    update();
}

// Leaves a border of two pixels. At 104 by 104 the point (0, 0) lands on (2, 102) and (1, 1) on
// (102, 2). Flipped, both axes turn round, so (0, 0) lands on (102, 2).
QPoint CurveCanvas::toWidget(float u, float v) const
{
    int const w = width();
    int const h = height();
    if (CanvasBar::flipped)
        return {clampInt((w - 2) - (w - 4) * double(u) + 0.5, 2, w - 2),
                clampInt((h - 4) * double(v) + 2.5, 2, h - 2)};
    return {clampInt((w - 4) * double(u) + 2.5, 2, w - 2), clampInt((h - 2) - (h - 4) * double(v) + 0.5, 2, h - 2)};
}

// Returns the input of the nearest point within hitRadius_, or -1. It measures in unflipped
// coordinates over the full width and height, so p has to come from pointerPosition.
float CurveCanvas::hitTest(QPoint p) const
{
    if (!data_)
        return -1.0f;
    float best = -1.0f;
    double bestDistance = 0.0;
    for (auto const& point : data_->points[channel_])
    {
        double const dx = point.first * width() - p.x();
        double const dy = (1.0 - point.second) * height() - p.y();
        double const distance = std::hypot(dx, dy);
        // The cheap tests for each axis cut a square, the last one the circle within it.
        if (std::fabs(dx) >= hitRadius_ || std::fabs(dy) >= hitRadius_ || distance >= hitRadius_)
            continue;
        if (best == -1.0f || distance < bestDistance)
        {
            best = point.first;
            bestDistance = distance;
        }
    }
    return best;
}

// Mirrors the pointer while flipped, so that hit testing and dragging work with one layout only:
// at width 100, x 0 becomes 99.
QPoint CurveCanvas::pointerPosition(QPointF position) const
{
    QPoint const p = position.toPoint();
    if (CanvasBar::flipped)
        return {width() - 1 - p.x(), height() - 1 - p.y()};
    return p;
}

bool CurveCanvas::isInside(QPointF position) const
{
    QPoint const p = position.toPoint();
    return p.x() >= 0 && p.y() >= 0 && p.x() <= width() - 1 && p.y() <= height() - 1;
}

// Adds the offset kept at the press, so a point grabbed off its centre does not jump. At width 200
// a point at 0.5 pressed at x 97 has the offset 3; at x 107 it reads (107 + 3) / 200 = 0.55. The
// clamp holds a pointer outside the canvas to the edge.
QPointF CurveCanvas::dragValue(QPoint p) const
{
    float const w = float(width());
    float const h = float(height());
    return {clamp01((p.x() + grabOffsetX_) / w), clamp01((h + grabOffsetY_ - p.y()) / h)};
}

float CurveCanvas::selected() const
{
    return data_ ? data_->selectedX[channel_] : -1.0f;
}

void CurveCanvas::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton || !data_)
    {
        QWidget::mousePressEvent(event);
        return;
    }
    QPoint const p = pointerPosition(event->localPos());
    float const grabbed = hitTest(p);
    bool started = false;
    if (grabbed != -1.0f)
    {
        data_->selectPoint(channel_, grabbed);
        grabOffsetX_ = int(width() * grabbed - p.x());
        // The vertical offset has the opposite sign because outputs grow upwards and y grows
        // downwards.
        grabOffsetY_ = int(p.y() - height() * (1.0f - data_->evaluateSpline(channel_, grabbed)));
        started = true;
    }
    else if (data_->points[channel_].size() < std::size_t(ToneCurveRecord::kMaxPoints))
    {
        grabOffsetX_ = 0;
        grabOffsetY_ = 0;
        QPointF const value = dragValue(p);
        float const u = float(value.x());
        // A point with this very input can exist although the press missed it in height; the new
        // one replaces it. The flag is false where a point is set again at once, here and in the
        // moves, and true where one is deleted.
        if (data_->points[channel_].count(u))
            data_->removePoint(channel_, false, u);
        data_->setPoint(channel_, u, float(value.y()));
        data_->selectPoint(channel_, u);
        // The new point is part of the curve whether or not a drag follows.
        emit curveChanged();
        started = true;
    }
    if (started)
    {
        dragging_ = true;
        emit selectionChanged(true);
        update();
        float const s = selected();
        auto const& points = data_->points[channel_];
        // Decided once for the whole drag. The first and last points are not deleted when pulled
        // off the canvas; they follow along its edge.
        grabbedEndPoint_ = s == points.begin()->first || s == points.rbegin()->first;
        emit mouseMoved(s, data_->evaluateSpline(channel_, s), true, false);
    }
    event->accept();
}

void CurveCanvas::mouseMoveEvent(QMouseEvent* event)
{
    QToolTip::hideText();
    QPoint const global = event->globalPos();
    // The horizontal direction of the last move, 1, -1 or 0, used below to push the pointer past
    // an occupied input.
    cursorStep_ = global.x() > lastCursorPos_.x() ? 1 : (global.x() < lastCursorPos_.x() ? -1 : 0);
    lastCursorPos_ = global;
    if (!data_)
        return;
    QPoint const p = pointerPosition(event->localPos());
    bool const inside = isInside(event->localPos());
    if (dragging_)
    {
        float const s = selected();
        // Pulling an inner point outside deletes it. dragging_ stays set, so a pointer that comes
        // back in during the same drag sets a point again.
        if (!inside && !grabbedEndPoint_)
        {
            if (s != -1.0f)
            {
                emit selectionChanged(false);
                data_->removePoint(channel_, true, s);
                emit curveChanged();
                update();
            }
        }
        else
        {
            QPointF const value = dragValue(p);
            float const u = float(value.x());
            // Two points cannot share an input, so setting this one would overwrite the other. A
            // move straight up or down has u equal to s and passes.
            if (u != s && data_->points[channel_].count(u))
            {
                // The input is taken: slide the pointer past it.
                if (inside)
                    QCursor::setPos(QCursor::pos() + QPoint(cursorStep_, 0));
                return;
            }
            if (s != -1.0f)
                data_->removePoint(channel_, false, s);
            data_->setPoint(channel_, u, float(value.y()));
            data_->selectPoint(channel_, u);
            emit mouseMoved(u, data_->evaluateSpline(channel_, u), true, false);
            update();
            emit curveChanged();
            emit selectionChanged(true);
        }
    }
    // Selection is read again, since the drag above may have changed it. Without a selected point
    // the read-out follows the pointer, by the reverse of toWidget's unflipped form: at width 104,
    // x 52 gives 50 / 100 = 0.5.
    if (selected() == -1.0f)
    {
        float const u = std::max(0.0f, float(p.x() - 2) / float(width() - 4));
        float const v = std::max(0.0f, float((height() - 2) - p.y()) / float(height() - 4));
        emit mouseMoved(u, v, inside, true);
    }
    setCursor(dragging_ || hitTest(p) != -1.0f ? Qt::CrossCursor : Qt::ArrowCursor);
}

void CurveCanvas::mouseReleaseEvent(QMouseEvent* event)
{
    // buttons() holds what is still down after this release, so letting go of another button does
    // not end a left drag.
    if (!(event->buttons() & Qt::LeftButton) && data_)
    {
        bool const wasDragging = dragging_;
        // Covers a release outside that no move event came before.
        if (dragging_ && !isInside(event->localPos()) && !grabbedEndPoint_ && selected() != -1.0f)
        {
            data_->removePoint(channel_, true, selected());
            emit selectionChanged(false);
            emit curveChanged();
            update();
        }
        // After the last change, so the step holds all of the drag.
        if (wasDragging)
            emit AddUndoStep(tr("Tone Curve Change"));
        if (selected() != -1.0f)
            emit selectionChanged(true);
        grabbedEndPoint_ = false;
        dragging_ = false;
    }
    QWidget::mouseReleaseEvent(event);
    setMouseTracking(true);
}

// One step of the 0..100 scale, ten with Shift. The arrows are the
// canvas's while it has the focus, with or without a point to move.
void CurveCanvas::keyPressEvent(QKeyEvent* event)
{
    int const key = event->key();
    if (!isArrowKey(key))
    {
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
    float const s = selected();
    // During a drag the mouse owns the point and its offsets, so the keys are taken but do
    // nothing.
    if (!data_ || s == -1.0f || dragging_)
        return;
    double const step = event->modifiers() & Qt::ShiftModifier ? 10.0 : 1.0;
    // Works on the 0..100 scale: an input of 0.25 goes to 26 with Right and to 35 with Shift and
    // Right.
    if (key == Qt::Key_Left || key == Qt::Key_Right)
        changeInput(100.0 * double(s) + (key == Qt::Key_Right ? step : -step));
    else
        changeOutput(100.0 * double(data_->points[channel_].at(s)) + (key == Qt::Key_Up ? step : -step));
    // Read again because the input, and with it the name of the selected point, may have changed.
    float const now = selected();
    if (now == -1.0f)
        return;
    nudged_ = true;
    emit mouseMoved(now, data_->evaluateSpline(channel_, now), true, false);
}

// A burst of presses is one undo step, recorded when the key comes up.
void CurveCanvas::keyReleaseEvent(QKeyEvent* event)
{
    if (!isArrowKey(event->key()))
    {
        QWidget::keyReleaseEvent(event);
        return;
    }
    event->accept();
    // A held key also sends releases between its repeats. Skipping them leaves the real release to
    // record the one step.
    if (event->isAutoRepeat() || !nudged_)
        return;
    nudged_ = false;
    emit AddUndoStep(tr("Tone Curve Change"));
}

bool CurveCanvas::event(QEvent* event)
{
    // The values -1 and the false flag tell listeners that the pointer is no longer over the
    // canvas; a selected point keeps its read-out.
    if (event->type() == QEvent::Leave && selected() == -1.0f)
        emit mouseMoved(-1.0f, -1.0f, false, true);
    if (event->type() == QEvent::ToolTip)
    {
        auto* help = static_cast<QHelpEvent*>(event);
        QString const text = hitTest(pointerPosition(help->pos())) != -1.0f
                                 ? tr("Drag this point to reposition it or to remove it from the curve")
                                 : tr("Add or remove control points to shape the custom curve");
        QToolTip::showText(help->globalPos(), text, this);
        return true;
    }
    return QWidget::event(event);
}

void CurveCanvas::focusInEvent(QFocusEvent* event)
{
    QWidget::focusInEvent(event);
    updateDeleteContext();
}

void CurveCanvas::focusOutEvent(QFocusEvent* event)
{
    QWidget::focusOutEvent(event);
    updateDeleteContext();
}

void CurveCanvas::updateDeleteContext()
{
    // Focus alone or a selection alone is not enough; losing either gives the action back.
    if (hasFocus() && selected() != -1.0f)
        deleteGrabber_->grab();
    else
        deleteGrabber_->release();
}

void CurveCanvas::onDeleteContextTriggered()
{
    if (hasFocus())
        deleteSelectedPoint();
}

void CurveCanvas::deleteSelectedPoint()
{
    float const s = selected();
    if (s == -1.0f)
        return;
    std::size_t const before = data_->points[channel_].size();
    data_->removePoint(channel_, true, s);
    // Two points are never removed: then nothing changed and nothing is said.
    if (data_->points[channel_].size() == before)
        return;
    emit selectionChanged(false);
    emit curveChanged();
    update();
    emit AddUndoStep(tr("Tone Curve Delete Point"));
}

// Moves the selected point to input d / 100, keeping its output. Values beyond 0..100 are held to
// the limit, and an occupied input is stepped over by one. When the result differs from what was
// asked, corrected makes mouseMoved report the real one.
void CurveCanvas::changeInput(double d)
{
    float const s = selected();
    if (s == -1.0f)
        return;
    double const a = std::min(100.0, std::max(0.0, d));
    float b = float(a / 100.0);
    bool corrected = d < 0.0 || d > 100.0;
    // Happens at the ends: Right at 100 asks for 101 and is held to 100. Nothing moved, so only
    // the read-out is refreshed and curveChanged stays silent.
    if (b == s)
    {
        if (corrected)
            emit mouseMoved(b, data_->evaluateSpline(channel_, b), true, false);
        return;
    }
    auto const& points = data_->points[channel_];
    if (points.count(b))
    {
        float const up = float((a + 1.0) / 100.0);
        float const down = float((a - 1.0) / 100.0);
        // Asked for 31 while 0.31 is occupied, the point goes to 0.32 if that is free, else to
        // 0.30. The limits on a keep this step from landing on 0 or 1. With both neighbours
        // occupied the point stays and its present values are reported.
        if (a < 99.0 && !points.count(up))
            b = up;
        else if (a > 1.0 && !points.count(down))
            b = down;
        else
        {
            emit mouseMoved(s, points.at(s), true, false);
            return;
        }
        corrected = true;
    }
    // removePoint hands back the output of the point it takes out, which the new input then
    // receives. It has to come before setPoint, or the curve would hold the point twice.
    float const output = data_->removePoint(channel_, false, s);
    data_->setPoint(channel_, b, output);
    data_->selectPoint(channel_, b);
    if (corrected)
        emit mouseMoved(b, data_->evaluateSpline(channel_, b), true, false);
    update();
    emit curveChanged();
}

// Keeps the input and replaces the output, so no clash with another point can arise. Asked for 104
// it stores 1.0 and reports that value, as the caller's number was not used.
void CurveCanvas::changeOutput(double d)
{
    float const s = selected();
    if (s == -1.0f)
        return;
    data_->removePoint(channel_, false, s);
    data_->setPoint(channel_, s, float(std::min(100.0, std::max(0.0, d)) / 100.0));
    data_->selectPoint(channel_, s);
    update();
    if (d < 0.0 || d > 100.0)
        emit mouseMoved(s, data_->evaluateSpline(channel_, s), true, false);
    emit curveChanged();
}

void CurveCanvas::paintEvent(QPaintEvent*)
{
    int const w = width();
    int const h = height();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    QPoint const topLeft(2, 2);
    QPoint const bottomRight(w - 3, h - 3);
    painter.setClipRect(QRect(topLeft, bottomRight));
    painter.fillRect(QRect(topLeft, bottomRight), QColor(57, 57, 57));
    painter.setPen(QPen(kGrid, 1));
    drawCornerRect(painter, topLeft, bottomRight);
    int const a = (w - 4) / 4;
    int const b = (h - 4) / 4;
    // Rectangles growing from the top left and shrinking to the bottom right draw the quarter
    // lines as pairs: at width 104, a is 25 and the first pair lies at x 26 and 27.
    for (int k = 1; k <= 3; ++k)
    {
        drawCornerRect(painter, topLeft, QPoint(k * a + 1, k * b + 1));
        drawCornerRect(painter, QPoint(k * a + 2, k * b + 2), bottomRight);
    }
    if (!data_)
        return;
    // Counts down so that channel 0 is painted last, on top. While channel 0 is edited the others
    // appear only if modified; while another is edited it appears alone. A gray canvas shows
    // channel 0 only.
    for (int c = 3; c >= 0; --c)
    {
        bool const drawn = gray_ ? c == 0
                                 : (channel_ == 0 ? (c == 0 || data_->isChannelModified(c)) : c == channel_);
        if (drawn)
            paintChannel(painter, c);
    }
}

void CurveCanvas::paintChannel(QPainter& painter, int c)
{
    static Qt::GlobalColor const colours[] = {Qt::white, Qt::red, Qt::green, Qt::blue};
    bool const edited = c == channel_;
    if (edited)
    {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QPen(kGrid, 1));
        // The diagonal of the unchanged curve, for comparison; drawn for the edited channel alone,
        // so it appears once.
        painter.drawLine(toWidget(0.0f, 0.0f), toWidget(1.0f, 1.0f));
    }
    painter.setRenderHint(QPainter::Antialiasing, edited);
    // At least two samples, as the step divides by samples - 1. At width 104 there are 100 samples
    // and u runs from 0 / 99 to 99 / 99.
    int const samples = std::max(2, width() - 4);
    QVector<QPoint> spline(samples);
    QVector<QPoint> toned(samples);
    // A second, dotted line shows the curve with the tone adjustments, while the solid one is the
    // spline the points belong to.
    bool const tones = edited && data_->hasToneAdjustments(c);
    for (int i = 0; i < samples; ++i)
    {
        float const u = float(i) / float(samples - 1);
        spline[i] = toWidget(u, data_->evaluateSpline(c, u));
        if (tones)
            toned[i] = toWidget(u, data_->evaluate(c, u));
    }
    // Width 0 is Qt's cosmetic pen, one pixel wide; the edited channel gets two.
    QPen pen(colours[c], edited ? 2 : 0);
    painter.setPen(pen);
    painter.drawPolyline(spline.constData(), samples);
    if (tones)
    {
        pen.setStyle(Qt::DotLine);
        painter.setPen(pen);
        painter.drawPolyline(toned.constData(), samples);
    }
    if (!edited)
        return;
    painter.setPen(QPen(Qt::white, 1));
    for (auto const& point : data_->points[c])
    {
        QPoint const centre = toWidget(point.first, point.second);
        // The selected point is an open ring of radius 5, the others filled dots of radius 3, so
        // the brush is set anew for each.
        if (data_->isSelected(c, point.first))
        {
            painter.setBrush(Qt::NoBrush);
            painter.drawEllipse(centre, 5, 5);
        }
        else
        {
            painter.setBrush(Qt::white);
            painter.drawEllipse(centre, 3, 3);
        }
    }
    painter.setBrush(Qt::NoBrush);
}
