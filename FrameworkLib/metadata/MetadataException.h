#pragma once

#include <exception>

// The exception type of the metadata layer; carries nothing of its own.
class MetadataException : public std::exception
{
};
