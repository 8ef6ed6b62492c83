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
