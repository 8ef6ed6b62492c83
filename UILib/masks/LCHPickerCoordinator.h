#pragma once

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>

#include <array>
#include <functional>

class PixelPickHandler;

// Turns eyedropper picks in the preview into colour ranges for a colour
// constraint's luminance, saturation and hue controls. Shift keeps picking
// and widens the range over every pick so far; Alt gives all three ranges.
class LCHPickerCoordinator : public QObject
{
    Q_OBJECT

public:
    enum Target { Luminance = 1, Saturation = 2, Hue = 3 };
    // (feather low, low, high, feather high) in the receiving control's units.
    using Range = std::array<double, 4>;

    // handler: the window's shared eyedropper, asked at each start (null
    // while the window has none).
    LCHPickerCoordinator(std::function<PixelPickHandler*()> handler, QObject* parent = nullptr);

    void startPicking(int target);
    bool isPicking() const;
    void cancelPicking();
    int target() const { return currentTarget; }

    // One finished pick: lightness, chroma and hue (hue in turns, 0..1),
    // each -1 when unknown; emits the ranges it earns. True when a value
    // was taken.
    bool addPick(double lightness, double saturation, double hue, Qt::KeyboardModifiers modifiers);
    void clearSamples() { samples.clear(); }

    static Range luminanceRange(const QList<double>& samples);
    static Range saturationRange(const QList<double>& samples);
    // The shorter way round the circle: picks either side of 0 deg count.
    static Range hueRange(const QList<double>& samples);

signals:
    void luminanceRangeSelected(double leftFeather, double left, double right, double rightFeather);
    void saturationRangeSelected(double leftFeather, double left, double right, double rightFeather);
    void hueRangeSelected(double featherFrom, double from, double to, double featherTo);

private slots:
    void onPickerFinished(bool accepted);

private:
    void listen(PixelPickHandler* handler);

    std::function<PixelPickHandler*()> handlerOf;
    QPointer<PixelPickHandler> connected;
    int currentTarget = 0;
    QHash<int, QList<double>> samples;
};
