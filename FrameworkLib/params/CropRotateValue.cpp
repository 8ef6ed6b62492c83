/*
 * Reads, repairs and writes the crop text, and recomputes the crop when the image is turned or
 * mirrored. Turns and mirrors share one method: cornersOf() finds the top right and bottom left
 * corners of the turned box in pixels, and these become the two stored corners of the new value.
 * Text goes through sanitized() on the way in when asked, and on the way back into an edit. Edges
 * are fractions of the frame, so each conversion needs the frame's pixel size.
 */
#include "CropRotateValue.h"

#include "EditParameterKeys.h"
#include "MediaParams.h"
#include "OrientationTransforms.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// The five parts of a text with its braces dropped wherever they are.
QStringList partsOf(QString text)
{
    text.remove(QLatin1Char('{')).remove(QLatin1Char('}'));
    return text.split(QLatin1Char(','));
}

// A number that also fits a float (the value's numbers are floats in the
// stored form); non-finite numbers are refused.
bool readNumber(const QString &part, double &number)
{
    bool ok = false;
    number = part.toDouble(&ok);
    return ok && std::isfinite(number) && std::fabs(number) <= double(std::numeric_limits<float>::max());
}

// When this returns false, `numbers` may already be partly filled.
bool readFive(const QStringList &parts, double numbers[5])
{
    if (parts.size() != 5)
        return false;
    for (int i = 0; i < 5; ++i)
        if (!readNumber(parts[i], numbers[i]))
            return false;
    return true;
}

struct Corners
{
    // Distance from the frame's left side and below its top side, pixels.
    double xTR, dTR, xBL, dBL;
};

// Gives the two corners that the value itself does not store. They depend on the angle and on the
// frame's proportions, hence W and H. Example: an unturned crop {0,0.1,0.2,0.6,0.8} on a 200 by
// 100 frame has xTR 120, dTR 20, xBL 20, dBL 80.
Corners cornersOf(const CropRotateValue &value, double W, double H)
{
    const CroppedAndRotatedEdges edges =
        value.parameters().getCroppedAndRotatedEdges(IntRect(0, 0, int(std::lround(W)), int(std::lround(H))));
    const Vector2<float> tr = edges.top.line.PointAlongLine(edges.top.tMax);
    const Vector2<float> bl = edges.left.line.PointAlongLine(edges.left.tMax);
    // The crop plane's y grows upward from the top side.
    return {tr.x, -tr.y, bl.x, -bl.y};
}

CropRotateValue withEdges(const CropRotateValue &value, double left, double top, double right, double bottom)
{
    CropRotateValue v = value;
    v.left = left;
    v.top = top;
    v.right = right;
    v.bottom = bottom;
    return v;
}

bool usableFrame(double W, double H)
{
    return W >= 1 && H >= 1 && W <= CropAndRotationParameters::kMaxFinalSide
        && H <= CropAndRotationParameters::kMaxFinalSide;
}

// W and H are the size of the frame the value comes from, so the displayed size is swapped only
// when going to the display. Example: the stored crop {0,0.1,0.2,0.6,0.8} on 200 by 100, shown
// with orientation 6 as 100 by 200, becomes left (100-80)/100 = 0.2, top 20/200 = 0.1, right
// (100-20)/100 = 0.8, bottom 120/200 = 0.6.
CropRotateValue convertQuarterTurn(const CropRotateValue &value, int orientation, QSize displayedSize, bool toDisplay)
{
    if (!value.isModified() || (orientation != 6 && orientation != 8))
        return value;
    const double W = toDisplay ? displayedSize.height() : displayedSize.width();
    const double H = toDisplay ? displayedSize.width() : displayedSize.height();
    if (!usableFrame(W, H))
        return value;
    const Corners c = cornersOf(value, W, H);
    // The corner of a turned box can lie beyond the right side; the limit keeps the new top edge
    // from going negative. With W 200 and xTR 210 it gives 0, not -0.05.
    if (toDisplay && orientation == 8)
        return withEdges(value, c.dTR / H, (W - std::min(W, c.xTR)) / W, c.dBL / H, (W - c.xBL) / W);
    if (toDisplay)
        return withEdges(value, (H - c.dBL) / H, c.xBL / W, (H - c.dTR) / H, c.xTR / W);
    if (orientation == 8)
        // The inverse of the display conversion's top edge, limited as it is.
        return withEdges(value, (H - c.dBL) / H, std::min(W, c.xBL) / W, (H - c.dTR) / H, c.xTR / W);
    return withEdges(value, c.dTR / H, (W - c.xTR) / W, c.dBL / H, (W - c.xBL) / W);
}

// The layer that holds the crop: the current layer first, then -1 for the global values, or -2
// when neither has one.
int cropLayerOf(const MediaParams &edit)
{
    if (edit.currentLayer().values.contains(EditKey::CropAndRotation))
        return edit.currentLayerIndex();
    return edit.global().values.contains(EditKey::CropAndRotation) ? -1 : -2;
}

} // namespace

CropRotateValue::CropRotateValue(const QString &text, bool sanitize)
{
    const QString source = sanitize ? sanitized(text) : text;
    // A text that sanitized() refuses arrives here as the empty text, so with sanitize it reads as
    // the identity and is set: "{60,0,0,1,1}" gives angle 0, while without sanitize it gives angle
    // 60.
    if (source.isEmpty()) {
        isSet = true;
        return;
    }
    double numbers[5];
    if (!readFive(partsOf(source), numbers))
        return;
    angle = numbers[0];
    left = numbers[1];
    top = numbers[2];
    right = numbers[3];
    bottom = numbers[4];
    isSet = true;
}

QString CropRotateValue::sanitized(const QString &text)
{
    if (text.isEmpty())
        return QString();
    const QStringList parts = partsOf(text);
    if (parts.size() != 5)
        return CropRotateValue(QString(), false).toString();
    double n[5];
    if (!readFive(parts, n) || n[0] < -45.0 || n[0] > 45.0)
        return QString();
    CropRotateValue v;
    v.angle = n[0];
    v.left = std::clamp(n[1], 0.0, 1.0);
    v.top = std::clamp(n[2], 0.0, 1.0);
    v.right = std::clamp(n[3], 0.0, 1.0);
    v.bottom = std::clamp(n[4], 0.0, 1.0);
    v.isSet = true;
    // The tests run on the numbers as written, so that a repaired text
    // repairs to itself.
    const QString written = v.toString();
    // Writing rounds, so edges that differ as read can be equal as written: 0.5 and 0.5000001 both
    // become 0.5, and an unturned box with them is refused below.
    readFive(partsOf(written), n);
    // After the clamp a sum of 0 means both edges are at 0, and a sum of 2 that both are at 1.
    // Left 1.2 and right 1.5, for example, clamp to 1 and 1.
    const double horizontal = n[1] + n[3], vertical = n[2] + n[4];
    if (horizontal == 0.0 || horizontal == 2.0 || vertical == 0.0 || vertical == 2.0)
        return QString();
    // Unturned, the corners must span a box; turned, an edge may lie left of
    // its opposite one, which the image's proportions decide.
    if (n[0] == 0.0 && (n[3] <= n[1] || n[4] <= n[2]))
        return QString();
    return written;
}

CropAndRotationParameters CropRotateValue::parameters() const
{
    CropAndRotationParameters p;
    p.angle = float(angle);
    p.topLeft = Vector2<float>(float(left), float(top));
    p.bottomRight = Vector2<float>(float(right), float(bottom));
    return p;
}

QString CropRotateValue::toString(bool sanitize) const
{
    if (!isSet)
        return QString();
    // Each number as its float shows with six significant digits.
    const auto f = [](double x) { return double(float(x)); };
    const QString text =
        QStringLiteral("{%1,%2,%3,%4,%5}").arg(f(angle)).arg(f(left)).arg(f(top)).arg(f(right)).arg(f(bottom));
    return sanitize ? sanitized(text) : text;
}

bool CropRotateValue::isUsableFrame(QSize size)
{
    return usableFrame(size.width(), size.height());
}

bool CropRotateValue::isModified() const
{
    // The comparison is exact and ignores `isSet`; an unset value still holds the identity's
    // numbers and so counts as unmodified.
    return angle != 0.0 || left != 0.0 || top != 0.0 || right != 1.0 || bottom != 1.0;
}

bool CropRotateValue::isModifiedText(const QString &text)
{
    return !text.isEmpty() && CropRotateValue(text, true).isModified();
}

CropRotateValue CropRotateValue::toDisplayOrientation(const CropRotateValue &value, int orientation,
                                                      QSize displayedSize)
{
    return convertQuarterTurn(value, orientation, displayedSize, true);
}

CropRotateValue CropRotateValue::toStoredOrientation(const CropRotateValue &value, int orientation,
                                                     QSize displayedSize)
{
    return convertQuarterTurn(value, orientation, displayedSize, false);
}

void CropRotateValue::applyOrientationChange(MediaParams &edit, bool rotateClockwise, bool rotateCounterClockwise,
                                             bool mirrorHorizontally, bool mirrorVertically, QSize size)
{
    const double W = size.width(), H = size.height();
    if (cropLayerOf(edit) == -2 || !usableFrame(W, H))
        return;
    // Writes back to the place the crop was found in, a layer or the global values, and repairs
    // the text on the way.
    const auto store = [&](const CropRotateValue &v) {
        const int layer = cropLayerOf(edit);
        const QString text = v.toString(true);
        if (layer >= 0)
            edit.setValue(layer, EditKey::CropAndRotation, text);
        else
            edit.setValue(EditKey::CropAndRotation, text);
    };
    const auto current = [&] { return CropRotateValue(edit.value(EditKey::CropAndRotation).toString(), true); };
    if (rotateClockwise || rotateCounterClockwise) {
        const CropRotateValue v = current();
        const Corners c = cornersOf(v, W, H);
        if (rotateCounterClockwise)
            store(withEdges(v, c.dTR / H, (W - c.xTR) / W, c.dBL / H, (W - c.xBL) / W));
        else
            store(withEdges(v, (H - c.dBL) / H, c.xBL / W, (H - c.dTR) / H, c.xTR / W));
    }
    if (mirrorHorizontally || mirrorVertically) {
        CropRotateValue v = current();
        const Corners c = cornersOf(v, W, H);
        if (mirrorHorizontally)
            v = withEdges(v, (W - c.xTR) / W, c.dTR / H, (W - c.xBL) / W, c.dBL / H);
        else
            v = withEdges(v, c.xBL / W, (H - c.dBL) / H, c.xTR / W, (H - c.dTR) / H);
        // Mirroring reverses the sense of rotation, so the angle changes sign along with the
        // corners.
        v.angle = -v.angle;
        store(v);
    }
}

// (dx, dy) runs from the centre to the corner shown bottom right, and the opposite corner is its
// mirror image through the centre. Example: a 100 by 100 box turned 45 degrees has dx 70.7 and dy
// 0, so top equals bottom although the box is not flat; this is why sanitized() compares opposite
// edges only at angle 0.
CropRotateValue CropRotateValue::fromBox(double cx, double cy, double w, double h, double angle, double W, double H)
{
    const double a = angle * M_PI / 180.0;
    const double c = std::cos(a), s = std::sin(a);
    // R(-a)(x, y) = (x cos a + y sin a, -x sin a + y cos a).
    const double dx = w / 2 * c + h / 2 * s;
    const double dy = -w / 2 * s + h / 2 * c;
    CropRotateValue v;
    v.angle = angle;
    v.left = (cx - dx) / W;
    v.top = (cy - dy) / H;
    v.right = (cx + dx) / W;
    v.bottom = (cy + dy) / H;
    v.isSet = true;
    return v;
}

CropRotateValue CropRotateValue::cropForRotation(const IntRect &image, const IntRect &box, float angle)
{
    const double W = image.Width(), H = image.Height();
    const double dx = box.Width(), dy = box.Height();
    if (W <= 0 || H <= 0 || dx <= 0 || dy <= 0 || !std::isfinite(angle))
        return CropRotateValue();
    // The diagonal is the widest the box can get at whatever angle, so one test covers them all. A
    // 300 by 400 box has diagonal 500 and is refused on a 600 by 500 image.
    const double diagonal = std::ceil(std::sqrt(dx * dx + dy * dy));
    if (diagonal >= W || diagonal >= H)
        return CropRotateValue();
    return fromBox(W / 2, H / 2, dx, dy, std::clamp(double(angle), -45.0, 45.0), W, H);
}

void CropRotateValue::installEditServices()
{
    // Rotated right is clockwise, rotated left counter-clockwise.
    OrientationTransforms::instance().cropRotate = &CropRotateValue::applyOrientationChange;
}
