#pragma once

#include <QToolButton>

// The button with which the user picks a centre point in the preview. While
// picking it watches the whole application and shows the placement cursor;
// Escape, leaving the application and destruction end the pick and restore
// the cursor.
class CenterPickButton : public QToolButton
{
    Q_OBJECT

public:
    explicit CenterPickButton(QWidget* parent = nullptr);
    ~CenterPickButton() override;

    bool isPicking() const { return picking_; }
    bool isPickingPaused() const { return paused_; }
    void setPicking(bool picking);

public slots:
    // "Show original" came on (true) or went off (false): a running pick
    // ends with the centre back in the middle, and starts again after.
    void setPickingPaused(bool paused);

signals:
    void pickingCenterChanged(bool pickingCenter);
    void ChangeShowOriginal(bool show);
    // While picking: the pointer's global position on every move (false)
    // and at the release over the preview that ends the pick (true).
    void positionSelected(QPoint globalPos, bool commit);
    // The centre goes back to the middle: live at the start of a pick and
    // while the pointer is over the button (false), for good on a release
    // over the button (true).
    void resetToDefaultPosition(bool commit);
    // For the control's keep and give-back slots; the button sends neither.
    void SaveLastValue();
    void RestoreLastValue();
    // The pointer came over the button or left it; a pick that starts
    // counts as leaving, since the pointer now places the centre.
    void hoverEnter();
    void hoverLeave();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void showIcons(bool picking);
    // A click starts a pick; a click while picking ends it at the button.
    void startPicking();
    void endPickAt(QObject* watched, const QPoint& globalPos);

    bool picking_ = false;
    bool paused_ = false;
};
