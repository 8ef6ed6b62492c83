#pragma once

#include <memory>

#include "ParameterColour.h"

namespace amplon {

// Where colour controls get the host's colours and its colour picker.
// The shell installs one over its host adapter; without it the system
// colour dialog picks, and the foreground is black, the background white.
class ColourHost
{
public:
    virtual ~ColourHost() = default;
    // True when a colour was chosen (colour then holds it).
    virtual bool pick(ParameterColour& colour);
    virtual ParameterColour foreground();
    virtual ParameterColour background();

    static ColourHost& current();
    static void install(std::shared_ptr<ColourHost> host);
};

} // namespace amplon
