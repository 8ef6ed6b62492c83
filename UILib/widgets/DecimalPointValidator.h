#pragma once

#include <QDoubleValidator>

// A decimal validator that reads numbers in the C locale, as the program
// shows them ("1.50"), and takes a comma typed for the decimal point, as a
// desktop in a comma locale (de_DE) and its keypad give it: "1,5" is 1.5,
// written "1.5" in the field. Grouping separators are not numbers here.
class DecimalPointValidator : public QDoubleValidator
{
    Q_OBJECT

public:
    DecimalPointValidator(double bottom, double top, int decimals, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;

    // The text with a comma taken for the point; a text holding a point
    // already, or more than one comma, is left as it is.
    static QString withDecimalPoint(const QString& text);
};
