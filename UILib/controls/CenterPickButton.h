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
    void setPicking(bool picking);

signals:
    void pickingChanged(bool picking);
    void ChangeShowOriginal(bool show);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showIcons(bool picking);

    bool picking_ = false;
};
