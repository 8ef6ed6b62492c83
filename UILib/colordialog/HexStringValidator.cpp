#include "HexStringValidator.h"

#include <QRegularExpression>

HexStringValidator::HexStringValidator(QObject* parent) : QValidator(parent) {}

QValidator::State HexStringValidator::validate(QString& input, int&) const
{
    // The whole text, blanks of the mask included: a one-character pattern
    // would refuse everything longer than a digit.
    static const QRegularExpression hex(QStringLiteral("^[0-9A-Fa-f ]{0,8}$"));
    return hex.match(input).hasMatch() ? Acceptable : Invalid;
}
