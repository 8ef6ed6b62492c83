#pragma once

#include <QValidator>

namespace amplon {

// What may be typed into the zoom field: a percentage from 12.5 to 100 with
// at most two decimals after a full stop, the field's trailing "%" allowed.
// Numbers above 100, a third decimal and anything but digits are refused as
// they are typed; a number below 12.5 is still being typed (5 may become
// 50) and is left to the field to settle.
class ZoomValidator : public QValidator
{
public:
    explicit ZoomValidator(QObject* parent = nullptr);

    State validate(QString& input, int& pos) const override;

    static constexpr double kLowest = 12.5;
    static constexpr double kHighest = 100.0;
    static constexpr int kDecimals = 2;
};

} // namespace amplon
