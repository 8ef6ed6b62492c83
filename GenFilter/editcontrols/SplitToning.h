#pragma once

#include "ParameterControl.h"
#include "UpdateGradientThread.h"

#include <QString>

class DynamicColorControl;
class Handles;
class IntSliderControl;
class QTimer;
class SplitToningBar;

// Split toning with two inks: a preview bar of the toned black to white
// ramp with one draggable stop per ink (its position, 0 shadows to 100
// highlights), and the colour and strength of the selected ink below. The
// preview renders on the thread pool, one render at a time.
class SplitToning : public ParameterControl
{
    Q_OBJECT

public:
    explicit SplitToning(QWidget* parent = nullptr);
    ~SplitToning() override;

    QVector<int> GetParameterKeys() const override { return keys_; }
    QSize sizeHint() const override { return {200, 60}; }

    void placeHandles();
    void forwardToInkControls(int key, const QVariant& value);
    void startGradientUpdate();

    SplitToningBar* bar() const { return bar_; }
    // ink: 1 or 2.
    Handles* handle(int ink) const { return ink == 1 ? handle1_ : handle2_; }
    IntSliderControl* strengthSlider(int ink) const { return ink == 1 ? strength1Slider_ : strength2Slider_; }
    DynamicColorControl* colorControl(int ink) const { return ink == 1 ? color1Control_ : color2Control_; }
    int position(int ink) const { return ink == 1 ? position1_ : position2_; }
    int filmMode() const { return filmMode_; }
    bool isBusy() const { return busy_; }
    // How many renders were started, for watching the folding of changes.
    int rendersStarted() const { return rendersStarted_; }

signals:
    void AddUndoStep(const QVariant& description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;
    void onValueSignalled(int key, QVariant value);
    void resendValueChanged(int key, QVariant value);
    void SendUndoStep(const QVariant& v);
    void emitInk1Pos();
    void emitInk2Pos();
    void GradientIsReady();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void selectInk(int ink);
    void storeColor(int key, const QString& text);
    void requestUpdate();

    QVector<int> keys_;
    SplitToningBar* bar_ = nullptr;
    int filmMode_;
    int position1_ = 50;
    int position2_ = 50;
    int strength1_ = 0;
    int strength2_ = 0;
    int bufferWidth_ = 0;
    QString ink1Color_ = QStringLiteral("RGB: 0 0 0");
    QString ink2Color_ = QStringLiteral("RGB: 0 0 0");
    UpdateGradientThread::Buffer buffer_;
    Handles* handle1_ = nullptr;
    Handles* handle2_ = nullptr;
    bool ink1Dragging_ = false;
    bool ink2Dragging_ = false;
    bool ink1Moved_ = false;
    bool ink2Moved_ = false;
    IntSliderControl* strength1Slider_ = nullptr;
    IntSliderControl* strength2Slider_ = nullptr;
    DynamicColorControl* color1Control_ = nullptr;
    DynamicColorControl* color2Control_ = nullptr;
    // Owned, but deleted only by its own thread once any render is over.
    UpdateGradientThread* worker_ = nullptr;
    bool busy_ = false;
    bool pending_ = false;
    QTimer* updateTimer_ = nullptr;
    int rendersStarted_ = 0;
};
