#pragma once

#include <QSharedData>
#include <QString>

class QDebug;

// The preview part of an edit's display parameters, implicitly shared by
// DisplayParams: the display mode (a set of flags), the layer to show and the
// item to show. The mode is read and written as a parameter code under the
// key "BKpm".
class PreviewDisplayParams : public QSharedData
{
public:
    int displayMode = 0;
    int layerToShow = 0;
    int itemToShow = 0;

    // The parameter code of the display mode; "BKpp" for a mode without one.
    int displayModeParameter() const;
    // The display mode of a parameter code; 0 for a code without one. The
    // mode 0x4000 answers "PVit", which gives 0 back.
    static int displayModeFromParameter(int parameter);
    // "keyPreviewDisplayMode" ("BKpm"), "keyPreviewDisplayItemToShow"
    // ("PDli"), "keyPreviewDisplayLayerToShow" ("PDls"), else "Unknown".
    static QString keyName(int key);
    // "QFlags(0x80|0x100)": the set bits, lowest first.
    static QString flagsText(int flags);
};

QDebug operator<<(QDebug debug, const PreviewDisplayParams& preview);
