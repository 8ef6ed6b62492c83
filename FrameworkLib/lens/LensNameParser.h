#pragma once

#include <QRegularExpression>
#include <QString>
#include <vector>

// Reads the focal length range and the smallest f-number out of a free-text
// lens name ("Canon EF 70-200mm f/4L IS USM", "MC Variozenitar-K
// 2.8-3.5/25-45"). Four name forms are tried in a fixed order; the first that
// matches answers. The rules never change, so the shared instance is used from
// any thread without a lock.
class LensNameParser
{
public:
    struct Rule
    {
        QRegularExpression expression;
        // Capture groups of the minimum focal length, of the "-max" suffix
        // and of the f-number.
        int groups[3];
    };

    static const LensNameParser& instance();

    // True when a rule matched; the three outputs are then written. On false
    // they keep the values they had.
    bool parse(const QString& name, double& minFocal, double& maxFocal, double& aperture) const;

private:
    LensNameParser();

    std::vector<Rule> rules;
};
