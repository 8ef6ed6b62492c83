#pragma once

#include "PreviewDisplayParams.h"
#include "WatermarkItemSettings.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QSharedDataPointer>
#include <QString>
#include <QMetaType>
#include <QVariant>

// The preview display state carried by an edit: the display mode (a set of
// bits), the layer to show and the item to show, plus the display settings
// of the preview (clipping thresholds, colour-range overlay) and of output
// sharpening. Its parts are implicitly shared; a part is copied before it
// changes. Every new DisplayParams shares one process-wide global part, into
// which the main window writes the display preferences in place: every edit
// that has not changed its own copy, and so every render for the screen
// that carries it, sees them at once.
class DisplayParams
{
public:
    // How the colour-range overlay ("PVce") paints the selected colours.
    struct ColorRangeOverlay
    {
        float hue = 0.0f;        // 0..1, the overlay colour when not grey
        float greyLevel = 1.0f;  // the overlay grey when greySwitch is on
        bool greySwitch = false; // on: grey instead of the hue colour
        int mode = 0;            // 0 overlay, 1 mask only, 2 lightness, 3 saturation, 4 transparency
        float colorOpacity = 0.3f;
        float greyOpacity = 1.0f;

        bool operator==(const ColorRangeOverlay &other) const;
        bool operator!=(const ColorRangeOverlay &other) const { return !(*this == other); }
    };

    // Sharpening of a finished render for its output medium; the radius is
    // relative to an image whose long side is 7000 pixels.
    struct OutputSharpening
    {
        int level = 0; // 0 none, 1 low, 2 medium, 3 high
        float radius = 1.75f;

        bool operator==(const OutputSharpening &other) const;
        bool operator!=(const OutputSharpening &other) const { return !(*this == other); }
    };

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
    // Grain is drawn on the screen only while allowed, process-wide: the
    // "Disable Grain" preference takes it out of every render for display;
    // renders that leave the program (exports, prints, layers for a host)
    // keep it.
    static void setGrainAllowed(bool allowed);
    static bool isGrainAllowed();

    // Clipping display thresholds on the 0..1 sample scale: a channel at or
    // below the black one counts as clipped in the shadows, at or above the
    // white one as clipped in the highlights.
    float clipBlackThreshold() const;
    float clipWhiteThreshold() const;
    void setClipThresholds(float black, float white);
    // Writes the thresholds into the global part as it is, without copying
    // it first: every DisplayParams that shares the part follows (the
    // window's, over the process-wide part, reaches every edit's).
    void writeClipThresholdsInPlace(float black, float white);

    // Whether a result for a host goes back as a new layer; off by default.
    bool outputOnNewLayer() const;
    // In place, as the thresholds.
    void writeOutputOnNewLayerInPlace(bool on);

    const ColorRangeOverlay &colorRangeOverlay() const;
    void setColorRangeOverlay(const ColorRangeOverlay &overlay);

    // The user's display options for a layer's mask and for the colour
    // editor's overlay, kept in the global part: written in place (as the
    // thresholds) by whoever changes the preference, read by value where a
    // mask is drawn. Guarded: render threads read while the GUI writes.
    ColorRangeOverlay maskDisplay() const;
    ColorRangeOverlay overlayDisplay() const;
    void writeMaskDisplayInPlace(const ColorRangeOverlay &display);
    void writeOverlayDisplayInPlace(const ColorRangeOverlay &display);

    const OutputSharpening &outputSharpening() const;
    void setOutputSharpening(const OutputSharpening &sharpening);
    // "_d: <address> sharpen amount: <none|low|medium|high> sharpen radius <radius>".
    QString outputSharpeningText() const;

    const PreviewDisplayParams &preview() const { return *m_preview; }

    // The watermark items shown over the preview; none by default.
    const QList<WatermarkItemSettings> &watermarkItems() const;
    void setWatermarkItems(const QList<WatermarkItemSettings> &items);

    // "BKpm" (the parameter code of the display mode), "PDls", "PDli";
    // an invalid value for any other key.
    QVariant value(int key) const;
    // Takes "BKpm", "PDls" and "PDli" from the hash; other keys are ignored,
    // and so is a value the part holds already.
    void setValues(const QHash<int, QVariant> &values);

    // Render-hash input: the display mode and the grain flag, and while the
    // mode shows clipping, the two thresholds that paint it.
    QByteArray hashBytes() const;
    // Whether the display mode paints clipped tones ("PVob", "PVow", "PVbo",
    // "PVsb", "PVsw"): the modes the clipping thresholds decide.
    bool showsClipping() const;

    void detach();

private:
    class GlobalPart;
    class WatermarkPart;
    class OutputSharpeningPart;
    static const QSharedDataPointer<WatermarkPart> &noWatermark();
    static const QSharedDataPointer<GlobalPart> &processGlobal();
    friend QDebug operator<<(QDebug debug, const DisplayParams &params);
    QSharedDataPointer<GlobalPart> m_global;
    QSharedDataPointer<PreviewDisplayParams> m_preview;
    QSharedDataPointer<WatermarkPart> m_watermark;
    QSharedDataPointer<OutputSharpeningPart> m_outputSharpening;
};

// The global, preview and watermark parts, labelled, for diagnostics; the
// output sharpening has its own text (outputSharpeningText).
QDebug operator<<(QDebug debug, const DisplayParams &params);

Q_DECLARE_METATYPE(DisplayParams)
