#pragma once

#include <QPointer>
#include <QToolButton>

// A checkable tool button whose `activated` follows the pointer while the
// button is unchecked (true over it, false away from it) and stays as it is
// while checked: a warning shows while the user hovers its button and stays
// once the button is checked.
class HoverButton : public QToolButton
{
    Q_OBJECT
    Q_PROPERTY(bool activated READ activated NOTIFY activatedChanged)

public:
    explicit HoverButton(QWidget* parent = nullptr);
    ~HoverButton() override;

    bool activated() const { return activated_; }
    bool isHovered() const { return hovered_; }

signals:
    void activatedChanged(bool activated);

protected:
    void enterEvent(QEvent* event) override;
    void leaveEvent(QEvent* event) override;
    // On the button's window: a deactivated window takes the pointer away.
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Checked from elsewhere (a key) away from the pointer: activated
    // follows, so that a later click and leave can switch it off again.
    void checkStateSet() override;

private:
    void setActivated(bool activated);
    void removeWindowFilter();

    bool activated_ = false;
    bool hovered_ = false;
    QPointer<QWidget> filteredWindow_;
};
