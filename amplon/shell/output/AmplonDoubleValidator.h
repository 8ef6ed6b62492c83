#pragma once

#include <QDoubleValidator>

namespace amplon {

// Takes a value only when it is complete and in range: an out-of-range
// number or one decimal too many is refused while typing. Always in the C
// locale, with a point for decimals, as the settings files are.
class AmplonDoubleValidator : public QDoubleValidator
{
public:
    AmplonDoubleValidator(double bottom, double top, int decimals, QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;
};

} // namespace amplon
