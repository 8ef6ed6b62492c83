#include "CropRotateValue.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

CropRotateValue::CropRotateValue(const QString &text, bool sanitize)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('{')) || !trimmed.endsWith(QLatin1Char('}')))
        return;
    const QStringList parts = trimmed.mid(1, trimmed.size() - 2).split(QLatin1Char(','));
    if (parts.size() != 5)
        return;
    double numbers[5];
    for (int i = 0; i < 5; ++i) {
        bool ok = false;
        numbers[i] = parts[i].trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(numbers[i]))
            return;
    }
    if (sanitize) {
        numbers[0] = std::clamp(numbers[0], -45.0, 45.0);
        for (int i = 1; i < 5; ++i)
            numbers[i] = std::clamp(numbers[i], 0.0, 1.0);
        if (numbers[3] <= numbers[1] || numbers[4] <= numbers[2])
            return;
    }
    angle = numbers[0];
    left = numbers[1];
    top = numbers[2];
    right = numbers[3];
    bottom = numbers[4];
    isSet = true;
}

CropAndRotationParameters CropRotateValue::parameters() const
{
    CropAndRotationParameters p;
    p.angle = float(angle);
    p.topLeft = Vector2<float>(float(left), float(top));
    p.bottomRight = Vector2<float>(float(right), float(bottom));
    return p;
}

QString CropRotateValue::toString() const
{
    return QStringLiteral("{%1,%2,%3,%4,%5}").arg(angle).arg(left).arg(top).arg(right).arg(bottom);
}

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
    const double diagonal = std::ceil(std::sqrt(dx * dx + dy * dy));
    if (diagonal >= W || diagonal >= H)
        return CropRotateValue();
    return fromBox(W / 2, H / 2, dx, dy, std::clamp(double(angle), -45.0, 45.0), W, H);
}
