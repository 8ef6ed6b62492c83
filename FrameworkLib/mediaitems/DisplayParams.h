#pragma once

#include <QByteArray>
#include <QHash>
#include <QSharedDataPointer>
#include <QVariant>

// The preview display state carried by an edit: the display mode (a set of
// bits), the layer to show and the item to show, plus the display settings
// of the preview. Its parts are implicitly shared; a part is copied before
// it changes.
class DisplayParams
{
public:
    DisplayParams();
    DisplayParams(const DisplayParams &other);
    DisplayParams &operator=(const DisplayParams &other);
    ~DisplayParams();

    int displayMode() const;
    void setDisplayMode(int mode);
    int layerToShow() const;
    int itemToShow() const;
    bool grain() const;
    void setGrain(bool on);

    // "BKpm" (the render-purpose code of the display mode), "PDls", "PDli";
    // an invalid value for any other key.
    QVariant value(int key) const;
    // Takes "BKpm", "PDls" and "PDli" from the hash; other keys are ignored.
    void setValues(const QHash<int, QVariant> &values);

    // Render-hash input: the display mode and the grain flag.
    QByteArray hashBytes() const;

    void detach();

    static int purposeForMode(int mode);
    static int modeForPurpose(int purpose);

private:
    class GlobalPart;
    class PreviewPart;
    QSharedDataPointer<GlobalPart> m_global;
    QSharedDataPointer<PreviewPart> m_preview;
};
