// Ratio names and crop values of the crop tools as the settings file and the
// edits store them: each line is read as a ratio name (added to a custom
// list and applied to a box) and as a "CrRt" crop value, which is then
// turned, refitted and read back as a box, and sanitised and carried
// between the stored and shown orientations.
#include "CropBoxGeometry.h"
#include "CropRatio.h"
#include "FuzzSupport.h"

#include <QStringList>

#include <cmath>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    QStringList custom;
    const QSizeF image(3000, 2000);
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        custom = CropRatio::addCustom(custom, line);
        const double r = CropRatio::ratioFor(line, QSizeF(1200, 800), image);
        if (!(r == -1 || (std::isfinite(r) && r > 0)))
            __builtin_trap();
        CropRotateValue value(line, true);
        // A sanitised text reads back to itself, as a set value.
        const QString clean = CropRotateValue::sanitized(line);
        if (CropRotateValue::sanitized(clean) != clean || !CropRotateValue(clean, false).isSet)
            __builtin_trap();
        for (int orientation : {6, 8}) {
            const CropRotateValue shown = CropRotateValue::toDisplayOrientation(value, orientation, QSize(2000, 3000));
            (void)CropRotateValue::toStoredOrientation(shown, orientation, QSize(2000, 3000)).toString(true);
        }
        (void)CropBoxGeometry::centredOn(value, QPointF(0.45, 0.55), QSize(3000, 2000));
        CropBoxGeometry::fitInsideImage(value, image);
        CropBoxGeometry::turn(value, value.angle + 7, false, nullptr, image);
        const CropFrame frame = CropBoxGeometry::frameOf(value, image);
        (void)frame;
    }
    if (custom.size() > CropRatio::kMaxCustomRatios)
        __builtin_trap();
    return 0;
}
