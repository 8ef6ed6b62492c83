/*
 * Lists edit-parameter keys, each an int packed from a four-character code.
 */
#include "NoiseReductionParameters.h"

#include <QString>

namespace {
QList<int> codes(std::initializer_list<const char *> texts)
{
    QList<int> keys;
    for (const char *text : texts) {
        // The first character lands in the top byte, so "CFnp" becomes 0x43466E70. The uchar casts
        // prevent sign extension, and every text must have four characters.
        keys.append(int((unsigned(uchar(text[0])) << 24) | (unsigned(uchar(text[1])) << 16)
                        | (unsigned(uchar(text[2])) << 8) | unsigned(uchar(text[3]))));
    }
    return keys;
}
} // namespace

NoiseReductionParameters::NoiseReductionParameters(QObject *parent)
    : QObject(parent)
{
}

NoiseReductionParameters::~NoiseReductionParameters() = default;

QList<int> NoiseReductionParameters::noiseReductionKeys() const
{
    return codes({"CFnp", "NPlm", "NPch", "NPns", "NPhp", "NPfg", "NPfr"});
}

QList<int> NoiseReductionParameters::denoiseKeys() const
{
    return codes({"CFds", "CFdd", "CFdc", "CFdm"});
}
