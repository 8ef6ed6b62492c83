/*
 * Assembles the tone parameter block: the record is initialised and given its -2 EV gain before
 * the tone table shares are stored.
 */
#include "BasicToneParameters.h"

BasicToneParameters::BasicToneParameters(std::shared_ptr<std::vector<int>> forward,
                                         std::shared_ptr<std::vector<int>> inverse)
{
    InitToneTables(*this);
    SetNegativeEvGain(*this, -2.0f);
    forwardToneTable = std::move(forward);
    inverseToneTable = std::move(inverse);
}

BasicToneParameters::BasicToneParameters()
    : BasicToneParameters(SharedToneTable(), SharedInverseToneTable())
{
}
