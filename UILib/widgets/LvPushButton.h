#pragma once

#include <QPushButton>

// A flat push button: the application style sheet alone draws it, with no
// platform bevel. Dialog buttons and the picklist button build on it.
class LvPushButton : public QPushButton
{
    Q_OBJECT

public:
    explicit LvPushButton(QWidget* parent = nullptr);
    explicit LvPushButton(const QString& text, QWidget* parent = nullptr);
    LvPushButton(const QIcon& icon, const QString& text, QWidget* parent = nullptr);

protected:
    // Any point of the widget's rectangle presses it, corners included
    // (QPushButton asks the style for the bevel's shape).
    bool hitButton(const QPoint& pos) const override;
};
