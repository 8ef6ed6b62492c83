#include "CropRatio.h"

#include <cmath>

bool CropRatio::parse(const QString& name, double& a, double& b)
{
    if (name.size() > kMaxNameLength)
        return false;
    const QStringList sides = name.trimmed().split(QLatin1Char('x'), Qt::KeepEmptyParts, Qt::CaseInsensitive);
    if (sides.size() != 2)
        return false;
    bool okA = false, okB = false;
    const double x = sides[0].trimmed().toDouble(&okA);
    const double y = sides[1].trimmed().toDouble(&okB);
    if (!okA || !okB || !std::isfinite(x) || !std::isfinite(y) || x <= 0 || y <= 0)
        return false;
    // Sides like 1e308 and 1e-308 read, but their ratio is no ratio.
    const double r = x / y;
    if (!std::isfinite(r) || r < 1e-4 || r > 1e4)
        return false;
    a = x;
    b = y;
    return true;
}

double CropRatio::ratioFor(const QString& name, const QSizeF& box, const QSizeF& image)
{
    double a = 0, b = 0;
    if (name == QLatin1String("Original")) {
        if (image.width() <= 0 || image.height() <= 0)
            return -1;
        a = image.width();
        b = image.height();
    } else if (!parse(name, a, b)) {
        return -1;
    }
    const double r = a / b;
    // The ratio follows the box's form (a square box counts as portrait),
    // unless the box already has the ratio.
    const double e = box.height() > 0 ? box.width() / box.height() : 1.0;
    if (((e > 1 && r < 1) || (e <= 1 && r > 1)) && e != r)
        return 1 / r;
    return r;
}

QStringList CropRatio::addCustom(const QStringList& list, const QString& name)
{
    double a = 0, b = 0;
    QStringList out;
    // A custom name is marked by one leading blank (" 3x2").
    const auto custom = [](const QString& text) { return QLatin1Char(' ') + text.trimmed(); };
    const QString added = custom(name);
    if (parse(added, a, b))
        out.append(added);
    for (const QString& entry : list) {
        const QString e = custom(entry);
        if (out.size() >= kMaxCustomRatios)
            break;
        if (!out.contains(e) && parse(e, a, b))
            out.append(e);
    }
    return out;
}
