#pragma once

#include <exception>

// A render or imaging operation failed.
class RenderException : public std::exception
{
};
