/*
 * Each call builds a separate LumivaneFilter under shared ownership.
 */
#include "CreateFilter.h"

#include "LumivaneFilter.h"

FilterPtr createFilter(int value)
{
    return std::make_shared<LumivaneFilter>(value);
}
