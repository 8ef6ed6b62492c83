#pragma once

#include "DecimalPointValidator.h"

// A decimal validator that rejects outright any number above its top, so a
// typed value can never grow past the maximum while it is being entered. A
// comma typed for the decimal point is taken as the point.
class DoubleMaxValidator : public DecimalPointValidator
{
    Q_OBJECT

public:
    DoubleMaxValidator(double bottom, double top, int decimals, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;
};
