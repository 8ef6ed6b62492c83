#pragma once

#include <QValidator>

// What the hex field of the colour panel accepts: up to six hex digits,
// in the pairs its input mask separates by blanks.
class HexStringValidator : public QValidator
{
    Q_OBJECT
public:
    explicit HexStringValidator(QObject* parent = nullptr);
    State validate(QString& input, int& position) const override;
};
