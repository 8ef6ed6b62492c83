#pragma once

#include <QSpinBox>

// A spin box of one 8-bit colour component, 0..255.
class BFColSpinBox : public QSpinBox
{
    Q_OBJECT
public:
    explicit BFColSpinBox(QWidget* parent = nullptr);
};
