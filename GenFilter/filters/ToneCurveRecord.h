#pragma once

#include <QString>

#include <cstdint>

// One control point of a tone-curve record.
struct ToneCurvePoint
{
    float x = 0.0f;
    float y = 0.0f;
};

// The flat form of a tone curve, four channels of at most 25 points each,
// and the one-line text of each channel that edits, presets and curve files
// carry ("RGBCurve: count midtones contrast shadows highlights x0 y0 ...").
struct ToneCurveRecord
{
    static constexpr int kMaxPoints = 25;

    ToneCurvePoint points[4][kMaxPoints] = {};
    int32_t count[4] = {};
    float midtones[4] = {};
    float contrast[4] = {};
    float shadows[4] = {};
    float highlights[4] = {};

    // "RGBCurve:", "RedCurve:", "GreenCurve:", "BlueCurve:"; empty outside 0..3.
    static QString prefix(int channel);
    // The channel's parameter text, numbers as printf's %g writes them.
    QString channelText(int channel) const;
    // Reads the channel from its text. A text that does not start with the
    // channel's prefix leaves the record untouched; otherwise the channel is
    // rewritten: at most 25 points, each only when both its numbers are
    // present and finite, coordinates clamped to 0..1, the count the number
    // of points read; slider fractions clamped to -1..1, an unreadable or
    // non-finite one reading as 0. Fewer than two points give the identity.
    void parseChannel(int channel, const QString& text);
    // Every channel: at most 25 points, used coordinates within 0..1, and at
    // least the two points (0, 0) and (1, 1).
    void normalise();
    static void normaliseChannel(ToneCurvePoint* channelPoints, int32_t& channelCount);
};
