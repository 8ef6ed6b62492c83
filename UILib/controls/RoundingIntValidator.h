#pragma once

#include <QIntValidator>

// The validator of a whole-number field that lets a decimal be typed ("1,5"
// or "1.5", a comma taken for the point) rather than drop its separator and
// read "15": the field's owner rounds it when the text is committed.
class RoundingIntValidator : public QIntValidator
{
    Q_OBJECT

public:
    RoundingIntValidator(int bottom, int top, QObject* parent = nullptr);

    State validate(QString& input, int& position) const override;

    // The number such a field holds: a whole one as typed, a decimal one
    // (a comma taken for the point) rounded; 0 when there is none.
    static int wholeNumber(const QString& text);
};
