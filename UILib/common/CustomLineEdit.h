#pragma once

#include <QLineEdit>

// A line edit that reports Escape and losing the focus, and can report a
// size of its own choosing.
class CustomLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit CustomLineEdit(QWidget* parent = nullptr);

    void setSizeHintOverride(const QSize& size) { sizeHint_ = size; }
    QSize sizeHint() const override;

signals:
    void cancelled();
    void lostFocus(QWidget* widget);

protected:
    void keyReleaseEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    QSize sizeHint_ { -1, -1 };
};
