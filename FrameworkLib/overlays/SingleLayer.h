#pragma once

#include "BFImageBuffer.h"
#include "IntRect.h"

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPointF>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTransform>

#include <memory>

class ProgressAbortDelegate;
class ProgressUpdateSink;

// One picture laid over the developed photograph: a border, light effect or
// texture read from an image file, or a line of text (watermarks). The edit
// keeps a layer as its text form, 19 fields joined by "*^*". Preparation
// puts the layer's picture into `image` (16-bit samples 0..32768); composite
// blends it onto a float working image.
class SingleLayer
{
public:
    static QString const separator;
    // The largest enlargement of a layer's picture.
    static constexpr float maximumZoom = 4.0f;
    // The largest watermark size, in image diagonals.
    static constexpr float maximumSizeFraction = 4.0f;

    SingleLayer();

    void clear();
    // Reads an existing layer from its text; short texts (fewer than nine
    // fields) change nothing, missing fields take their defaults and numbers
    // that do not parse (or are not finite) read as 0.
    void fromString(QString const& text);
    void fromStringList(QStringList& list, int count);
    void toStringList(QStringList& list) const;
    QString toString() const;

    void setZoom(float zoom);
    // Follows a new crop of the picture. square carries a point of the old
    // crop's frame ((-1, -1) top left to (1, 1) bottom right) to the same
    // picture point in the new crop's frame; scale is the old crop's
    // diagonal over the new one's. A freely moved layer keeps its place, size
    // and turn on the picture; a layer fitted to the frame stays fitted, and
    // the answer is false.
    bool followCrop(QTransform const& square, double scale, float angleChange);
    // A path that cannot be written back (it holds the separator) is refused.
    void setFilePath(QString const& path);
    void setImageFile(QString const& path);
    void setText(QString const& family, QFont::Style style, bool bold, QColor const& colour, QString const& text);

    // Whether filePath is a plain file name inside the texture folders: no
    // absolute path, no ".." and no separator of the text form.
    static bool isSafeOverlayPath(QString const& path);

    // Draws the text into textImage and places it into `image`.
    void renderText(IntRect const& area, int purpose, ProgressAbortDelegate* abort);
    // The largest pixel size (at least 1, below the rectangle's side) at
    // which text fits the rectangle's width (or height).
    static int findPixelSize(QFont& font, QString const& text, QRect const& rect, bool fitWidth);

    // Blends the layer's prepared picture onto target (float samples, 1 or 3
    // colour channels, alpha untouched) over the area of the render.
    void composite(BFImageBuffer& target, IntRect const& area, ProgressUpdateSink& progress, float opacity,
                   float protectAmount, QPointF const& protectCentre) const;

    // The blend kind the layer composites with (blendMode, and invert).
    int blendKind() const;

    // Makes the drop shadow for the render area once, for composites that
    // run strip by strip onto targets of that many colour channels (1 or
    // 3); a composite over another area makes its own.
    void prepareShadow(IntRect const& area, int channels);
    // The rectangle the prepared layer (and its shadow) can change over the
    // render area; empty when it changes nothing.
    IntRect footprint(IntRect const& area) const;

    int blendMode = 0;
    int sizeMode = 0;
    float opacity = 1.0f;
    float zoom = 1.0f;
    bool enabled = true;
    bool spareFlag1 = false;
    bool spareFlag2 = false;
    bool flipHorizontal = false;
    bool flipVertical = false;
    bool invert = false;
    float loadOffsetX = 0.0f;
    float loadOffsetY = 0.0f;
    float angle = 0.0f;
    int32_t isText = 0;
    float sizeFraction = 0.0f;
    int alignment = 0;
    float positionX = 0.0f;
    float positionY = 0.0f;
    QString filePath;
    QString fontFamily;
    QString text;
    int fontStyle = 0;
    bool bold = false;
    QColor textColor;
    bool shadowEnabled = false;
    float shadowOffsetX = 0.0f;
    float shadowOffsetY = 0.0f;
    float shadowOpacity = 1.0f;
    float shadowSoftness = 0.0f;
    bool quarterTurnFlag = false;
    bool moveFreely = false;
    bool allowMoveFreely = false;
    QImage textImage;
    bool loaded = false;
    BFImageBufferPtr image;
    BFImageBufferPtr preparedShadow;
    IntRect preparedShadowArea;
    BFImageBuffer const* preparedShadowFor = nullptr;  // the picture it was made of

private:
    // Where the picture's top-left corner goes over the render area.
    void placement(IntRect const& area, IntRect const& layerArea, double& ox, double& oy) const;
    BFImageBufferPtr makeShadow(IntRect const& area, double ox, double oy) const;
};
