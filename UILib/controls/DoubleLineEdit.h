#pragma once

#include <QLineEdit>

// The decimal form of IntLineEdit (the line edit of decimal spin boxes).
class DoubleLineEdit : public QLineEdit
{
    Q_OBJECT

public:
    explicit DoubleLineEdit(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
