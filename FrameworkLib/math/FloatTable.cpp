/*
 * Owns the heap array behind a float table, replacing it on every Init.
 */
#include "FloatTable.h"

#include <cstddef>

FloatTable::~FloatTable()
{
    delete[] data;
}

bool FloatTable::Init(int newSize, float newRange)
{
    delete[] data;
    size = newSize < 3 ? 2 : newSize;
    data = new float[size_t(size)];
    range = newRange;
    return true;
}
