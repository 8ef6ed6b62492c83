#pragma once

#include <QString>

// What the Overlays panel asks of the overlay browser, which lives above the
// panels' library. The browser is also a ParameterControl with the signals
// pickingCenterChanged(bool), inPreviewChanged(bool) and appendLayer().
class OverlayBrowser
{
public:
    virtual ~OverlayBrowser() = default;

    // Starts loading the three texture libraries and applies each layer's
    // registered default, with no undo step.
    virtual void initTextures() = 0;
    // True only while a random-pick button applies a randomly chosen texture.
    virtual bool isPickingRandomTexture() const = 0;
    // During a random pick, the layer key and a text drawn afresh for one
    // more selected image; key 0 else.
    virtual void randomTextureValue(int& key, QString& value) const = 0;
    virtual void setHasCurrentItem(bool hasCurrentItem) = 0;
    virtual void reloadTextureLists() = 0;
    virtual void refreshMoveHandle() = 0;
    // Unchecks every in-preview tool, signalling inPreviewChanged(false) for each.
    virtual void cancelInPreview() = 0;
};
