#pragma once

#include "RenderException.h"

// Thrown when a requested abort is honoured; becomes status 1 at a status boundary.
class RenderAbortException : public RenderException
{
};
