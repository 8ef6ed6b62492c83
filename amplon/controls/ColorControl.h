#pragma once

#include <QRgb>
#include <QVector>

#include <memory>

#include "ParameterColour.h"
#include "ParameterControl.h"

class QAction;
class QLabel;
class QMenu;
class QToolButton;

namespace amplon {

class ColorControlSwatch;
class ColorHistory;

// A colour parameter: caption, swatch (a click opens the picker) and a
// menu of the eyedropper, the host's colours, black, white and the six
// colours chosen last. Values are colour texts ("RGB: 255 0 0 ").
class ColorControl : public ParameterControl
{
    Q_OBJECT

public:
    ColorControl(int key, QString const& label, QString const& toolTip, bool withEyedropper);
    ~ColorControl() override;

    QVector<int> GetParameterKeys() const override { return {parameterKey}; }
    ParameterColour color() const;
    // The eyedropper reads the screen: X11 lets it, Wayland gives no
    // pixels without the desktop portal.
    static bool eyedropperAvailable(QString const& platformName);
    // The screen's colour at a global position, read as one pixel.
    static QRgb screenColorAt(QPoint const& global);
    QMenu* menu() const { return controlMenu; }
    ColorControlSwatch* swatch() const { return colourSwatch; }
    bool picking() const { return isPicking; }
    static QPixmap colorIcon(QColor const& colour);

signals:
    void colorSelected(QRgb color);
    void AddUndoStep();

public slots:
    void SetValueWithKey(int in_key, QVariant val) override;
    void SwatchColorPicked(amplon::ParameterColour const& c);
    void EyedropperSelected();
    void ForegroundSelected();
    void BackgroundSelected();
    void WhiteSelected();
    void BlackSelected();
    void ColorHistorySelected();
    void EyeDropperColorSelected(QRgb rgb);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildMenu();
    void choose(ParameterColour const& colour);
    void addToHistory(ParameterColour const& colour);

    int parameterKey;
    QLabel* caption;
    ColorControlSwatch* colourSwatch;
    QToolButton* menuButton;
    QVector<QAction*> historyActions;
    ParameterColour foreground, background, white, black;
    QMenu* controlMenu = nullptr;
    bool isPicking = false;
    bool eyedropper;
    std::shared_ptr<ColorHistory> history;
};

} // namespace amplon
