#pragma once

#include "ParameterControl.h"
#include "ToneCurveData.h"
#include "ToneCurveDialog.h"

#include <QPointer>
#include <QRgb>

class CanvasBar;
class ColorPickButton;
class CurveCanvas;
class DoubleSpinBox;
class IntSliderControl;
class PicklistWidget;
class QMenu;
class QToolButton;
class QVBoxLayout;

// The tone curve editor of the tone curve panel: a channel picker, the
// curve canvas with its brightness bars, the selected point's input and
// output, three eyedroppers, a pop-out window, and the contrast, shadows,
// midtones and highlights sliders of the channel. It edits the four channel
// texts "CErg", "CEre", "CEgr" and "CEbl"; the gray variant shows only the
// composite channel, for monochrome edits.
class ToneCurveControl : public ParameterControl
{
    Q_OBJECT

public:
    explicit ToneCurveControl(bool gray, QWidget* parent = nullptr);
    ~ToneCurveControl() override;

    QVector<int> GetParameterKeys() const override { return keys_; }

    void showControl();
    // Brings a popped-out curve back first.
    void hideControl();
    // Reports all four channels, channel 0 first.
    void sendAllCurves();

    // The curve written to or read from a curve file; false after the
    // critical message was shown.
    bool saveToFile(QString path);
    bool loadFromFile(const QString& path);

    ToneCurveData& data() { return data_; }
    int currentChannel() const { return currentChannel_; }
    CurveCanvas* canvas() const { return canvas_; }
    PicklistWidget* channelPicker() const { return channelPicker_; }
    DoubleSpinBox* inputSpin() const { return inputSpin_; }
    DoubleSpinBox* outputSpin() const { return outputSpin_; }
    // 0 contrast, 1 shadows, 2 midtones, 3 highlights.
    IntSliderControl* slider(int index) const { return sliders_[index]; }
    ColorPickButton* eyedropper(int level) const { return eyedroppers_[level + 1]; }
    QToolButton* expandButton() const { return expandButton_; }
    // The curve's own commands: reset it, load it from or save it to a file.
    QMenu* curveMenu() const { return curveMenu_; }
    ToneCurveDialog* popOutDialog() const { return popOutDialog_; }

signals:
    void AddUndoStep(const QVariant& description);
    void ChangeShowOriginal(bool showOriginal);

public slots:
    void currentChannelChanged(int index);
    void OnmouseMoved(float x, float y, bool selected, bool readonly);
    void SetValueWithKey(int key, QVariant value) override;
    void UpdateSlidersFromValues();
    void SendUndoStep(const QVariant& description = QVariant());
    void setRGBChannel();
    void setRedChannel();
    void setGreenChannel();
    void setBlueChannel();
    void sendNewCurve();
    void sliderChanged(int key, QVariant value);
    void Save();
    void Load();
    void Reset();
    void setColor(int level, QRgb rgb);
    void onChangeShowOriginal(bool showOriginal);

protected:
    // A right click on the curve offers the curve's commands.
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    QWidget* buildCurveBlock();
    void setChannel(int channel);
    void popOut(bool checked);
    void popOutFinished();
    void showCritical(const QString& text);

    QVector<int> keys_;
    ToneCurveData data_;
    QToolButton* expandButton_ = nullptr;
    QPointer<ToneCurveDialog> popOutDialog_;
    QVBoxLayout* curveHolder_ = nullptr;
    QWidget* curveBlock_ = nullptr;
    CurveCanvas* canvas_ = nullptr;
    PicklistWidget* channelPicker_ = nullptr;
    int currentChannel_ = 0;
    DoubleSpinBox* inputSpin_ = nullptr;
    DoubleSpinBox* outputSpin_ = nullptr;
    IntSliderControl* sliders_[4] = {};
    ColorPickButton* eyedroppers_[3] = {};
    bool gray_ = false;
    bool sending_ = false;
    QMenu* curveMenu_ = nullptr;
};
