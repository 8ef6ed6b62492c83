// Crop-and-transform texts ("CrTx") read into their parameters, written back
// and read again, then used: every orientation's accessors, the size
// arithmetic, the transformer's matrices and point maps, and the crop
// constraint on a small image.
#include "FuzzSupport.h"
#include "TransformParameters.h"
#include "Transformer.h"

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(FuzzSupport::bytesOf(data, size));
    TransformParameters parameters;
    if (!parameters.fromJsonString(text))
        return 0;
    TransformParameters again;
    again.fromJsonString(parameters.toJsonString());
    const Transformer transformer;
    const QSize image(64, 48);
    for (int o = 0; o <= 9; ++o) {
        parameters.quadPerspective(o);
        parameters.transformedSize(o, image, QSize(32, 24));
        parameters.outputSize(o, image, QSize(20, 20));
        parameters.widthForHeight(QSize(0, 30), o, image);
        QPointF point(10, 10);
        transformer.mapPoint(parameters, o, image, point);
        transformer.mapPointBack(parameters, o, image, point);
        transformer.sourceOutline(parameters, o, image);
    }
    transformer.constrainParameters(again, 1, image);
    return 0;
}
