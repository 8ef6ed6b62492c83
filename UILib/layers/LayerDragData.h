#pragma once

#include <QByteArray>
#include <QString>

class QMimeData;

// What a drag over the layers panel carries under "application/json": a
// layer of this panel (its row, whether it is the crop layer, whether Shift
// asked to overwrite) or a preset by its identifier. Anything else, or a
// layer drag missing a member, reads as no drag.
class LayerDragData
{
public:
    enum Kind { None, Layer, Preset };

    static QString mimeType();
    static LayerDragData read(const QMimeData* mime);
    static LayerDragData fromJson(const QByteArray& json);
    static QByteArray layerJson(int row, bool overwrite, bool isCropAndTransform);

    Kind kind = None;
    bool overwrite = false;
    bool isCropAndTransform = false;
    int row = -1;
    int count = 0;
    QString settingId;
};
