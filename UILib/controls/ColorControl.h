#pragma once

#include "BFColor.h"
#include "ParameterControl.h"

#include <QRgb>
#include <QVector>

#include <functional>
#include <memory>
#include <optional>

class ColorControlSwatch;
class ColorHistory;
class QAction;
class QLabel;
class QMenu;
class QToolButton;

// The control of one colour parameter: a label, a swatch that opens the
// colour dialog, and a menu of the screen eyedropper, the host's foreground
// and background, black, white and the six colours last picked. A choice
// leaves as the colour's text under the key, then an undo step.
class ColorControl : public ParameterControl
{
    Q_OBJECT

public:
    ColorControl(int key, const QString& label, const QString& toolTip, bool eyedropperEnabled);
    ~ColorControl() override;

    QVector<int> GetParameterKeys() const override { return { key_ }; }
    QMenu* buildMenu();
    QMenu* menu() const { return menu_; }
    ColorControlSwatch* swatch() const { return swatch_; }
    QToolButton* menuButton() const { return menuButton_; }
    bool isPicking() const { return eyedropperActive_; }
    static QPixmap colorIcon(const QColor& colour);
    // The colour on the screen at a logical global position: a 1 x 1 grab of
    // the screen there, at that screen's pixel ratio; none when the screen
    // cannot be read there.
    static std::optional<QRgb> screenColorAt(int x, int y);
    // Whether the screen can be read at all (not under Wayland, say): asked
    // once per process with a 1 x 1 grab inside one of the program's shown
    // windows; the menu offers the eyedropper only where it can. A test
    // sets its own probe (empty: the real one).
    static bool screenReadable();
    static void setScreenProbe(std::function<bool()> probe);
    void recordPickedColor(const BFColor& colour);
    // Ends a pick without a colour: no value, no history entry.
    void cancelPicking();

signals:
    void colorSelected(QRgb color);
    void valueChanged(BFColor c);
    void AddUndoStep(QVariant description);

public slots:
    void SetValueWithKey(int key, QVariant value) override;

protected slots:
    void SwatchColorPicked(BFColor c);
    void EyedropperSelected();
    void ForegroundSelected();
    void BackgroundSelected();
    void WhiteSelected();
    void BlackSelected();
    void ColorHistorySelected();
    void EyeDropperColorSelected(QRgb color);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void apply(const BFColor& colour);
    void endPicking();

    int key_;
    QLabel* label_;
    ColorControlSwatch* swatch_;
    QToolButton* menuButton_;
    QVector<QAction*> historyActions_;
    BFColor foreground_;
    BFColor background_;
    BFColor white_;
    BFColor black_;
    QMenu* menu_ = nullptr;
    bool eyedropperActive_ = false;
    bool eyedropperEnabled_;
    BFColor beforePick_;
    std::shared_ptr<ColorHistory> history_;
};
