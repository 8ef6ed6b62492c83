#pragma once

#include <QDoubleValidator>

// A decimal validator that rejects outright any number above its top, so a
// typed value can never grow past the maximum while it is being entered.
class DoubleMaxValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    DoubleMaxValidator(double bottom, double top, int decimals, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;
};
