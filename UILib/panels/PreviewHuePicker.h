#pragma once

#include <QObject>

#include <functional>

// The preview's eyedropper as the panels below the preview see it: start,
// cancel, whether it runs, and the hue it picked. The editing window fills
// the functions from its pixel-pick handler and forwards its finished
// signal; without a window every function answers "not picking".
class PreviewHuePicker : public QObject
{
    Q_OBJECT

public:
    explicit PreviewHuePicker(QObject* parent = nullptr) : QObject(parent) {}

    // kind: the pick handler's picker kind (1 eyedropper, 2 cross).
    std::function<bool(int kind)> start;
    std::function<void()> cancel;
    std::function<bool()> isPicking;
    // The picked hue as a fraction 0..1; -1 when nothing chromatic was picked.
    std::function<double()> pickedHue;

    bool startPicking(int kind) { return start && start(kind); }
    void cancelPicking()
    {
        if (cancel)
            cancel();
    }
    bool picking() const { return isPicking && isPicking(); }
    double hue() const { return pickedHue ? pickedHue() : -1; }

signals:
    void finished(bool accepted);
};
