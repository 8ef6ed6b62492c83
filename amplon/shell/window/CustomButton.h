#pragma once

#include <QToolButton>

namespace amplon {

// A tool button that also tells of a double click (the zoom tool's goes to
// 1:1).
class CustomButton : public QToolButton
{
    Q_OBJECT

public:
    using QToolButton::QToolButton;

signals:
    void doubleClicked();

protected:
    void mouseDoubleClickEvent(QMouseEvent* event) override;
};

} // namespace amplon
