#pragma once

#include <QWidget>

class QLabel;

// One line of the wizard's step column: a dot and the step's name, blue and
// bold for the current step, grey otherwise.
class StepIndicator : public QWidget
{
    Q_OBJECT

public:
    explicit StepIndicator(const QString& text, QWidget* parent = nullptr);

    void setCurrentStep(bool current);
    bool isCurrentStep() const { return current_; }
    QString text() const;

private:
    QLabel* dot_;
    QLabel* label_;
    bool current_ = false;
};
