#pragma once

#include "ToneCurveRecord.h"

#include <QString>

#include <map>
#include <utility>
#include <vector>

// One of the bending curves of the tone-curve sliders: R(x) = g / (1 - x - f)
// + f through (0, 0), (lo, hi) and (1, 1), hi = 0.5 + k p, lo = 0.5 - k p.
struct RationalToneCurve
{
    bool identity = true;
    float g = 1.0f;
    float f = 1.0f;

    static RationalToneCurve make(float fraction, float strength);
    float value(float x) const { return g / (1.0f - x - f) + f; }
    // clamp(R(x), 0, 1), or x for the identity.
    float clampedValue(float x) const;
};

// One cubic piece of a channel's spline, c0 + c1 x + c2 x^2 + c3 x^3 over
// [x0, x1], x taken as the absolute input.
struct CurveSegment
{
    float x0 = 0.0f;
    float x1 = 0.0f;
    float c0 = 0.0f;
    float c1 = 0.0f;
    float c2 = 0.0f;
    float c3 = 0.0f;
};

// The four channels of a tone curve (0 the composite, 1 red, 2 green,
// 3 blue): control points joined by a natural cubic spline, with contrast,
// shadows, midtones and highlights bent on top. Evaluating rebuilds the
// spline cache when points changed, so one instance serves one thread.
class BFColor;

class ToneCurveData
{
public:
    ToneCurveData();
    ToneCurveData(ToneCurveData const& other);
    ToneCurveData& operator=(ToneCurveData const& other);

    // Channel 0..3, or -1 for all: the points (0, 0) and (1, 1), no
    // selection, every slider 0.
    void reset(int channel);
    // Inserts or overwrites the point at input x.
    void setPoint(int channel, float x, float y);
    // With keepTwo and at most two points nothing is removed; otherwise the
    // point at x goes (and its selection with it). Either way the output the
    // point had is returned (0 when there was none).
    float removePoint(int channel, bool keepTwo, float x);
    // x = -1 clears the selection; 0 on success, -1 (selection kept) when no
    // point has input x.
    int selectPoint(int channel, float x);
    bool isSelected(int channel, float x) const;
    // The point just before the one at input x; (0, 0) when there is none.
    std::pair<float, float> previousPoint(int channel, float x) const;
    // Copies the channel's points from position on, never past the 25th
    // slot; position ends one past the last slot written, or at 26 when
    // points were left over.
    void copyPoints(int channel, std::pair<float, float>* slots, int& position) const;

    // The eyedroppers: colour's RGB components (0..255) set the white, black
    // or gray point of the red, green and blue channels, or with gray the
    // white or black point of the composite channel.
    void setWhitePoint(BFColor const& colour, bool gray);
    void setBlackPoint(BFColor const& colour, bool gray);
    void setGrayPoint(BFColor const& colour);

    ToneCurveRecord toRecord() const;
    // Channel 0..3 or -1 for all; the selection stays as it was.
    void fromRecord(ToneCurveRecord const& record, int channel);

    // The channel as its parameter text describes it ("RGBCurve: count
    // midtones contrast shadows highlights x0 y0 ..."): at most 25 points,
    // coordinates within 0..1, a repeated input keeping the later output,
    // slider fractions within -1..1 (not a number reads as 0). A text that
    // is not a curve of that channel, or that carries fewer than two points,
    // gives the identity channel.
    void setChannelText(int channel, QString const& text);
    // The channel's text as a normalised record writes it.
    QString channelText(int channel) const;
    // Sets the four slider fractions of a channel and its bending curves.
    void setSliders(int channel, float midtonesValue, float contrastValue, float shadowsValue,
                    float highlightsValue);

    void rebuildChannel(int channel);
    void rebuildAll();
    // The spline alone: flat outside the end points, clamped to 0..1.
    float evaluateSpline(int channel, float x);
    // The spline, then contrast, shadows, midtones and highlights.
    float evaluate(int channel, float x);
    float applyContrast(int channel, float y) const;
    float applyShadows(int channel, float y) const;
    float applyMidtones(int channel, float y) const;
    float applyHighlights(int channel, float y) const;

    // Two points (0, 0) and (1, 1) and every slider 0.
    bool isChannelModified(int channel) const;
    bool isIdentity() const;
    bool hasToneAdjustments(int channel) const;

    std::map<float, float> points[4];
    float selectedX[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
    float midtones[4] = {};
    float contrast[4] = {};
    float shadows[4] = {};
    float highlights[4] = {};
    RationalToneCurve midtonesCurve[4];
    RationalToneCurve highlightsCurve[4];
    RationalToneCurve shadowsCurve[4];
    std::vector<CurveSegment> segments[4];
    bool segmentsValid = false;

private:
    void updateCurves(int channel);
};
