/*
 * Keeps a 1-D or 3-D table of float triples with the input domain it covers. Allocation sets the
 * shape and marks the state OK, after which dimensionCount reports the shape.
 */
#include "CubeLUT.h"

CubeLUT::CubeLUT(int dims, unsigned n, float minR, float minG, float minB, float maxR, float maxG, float maxB)
{
    setDomainMin(minR, minG, minB);
    setDomainMax(maxR, maxG, maxB);
    allocateTable(dims, n);
}

bool CubeLUT::allocateTable(int dims, unsigned n)
{
    dimensions = dims;
    lutSize = n;
    // Swapping with an empty vector gives the old memory back and makes the resize fill the new
    // table with zeros. A 3-D size of 33 needs 107811 floats.
    std::vector<float>().swap(table);
    if (dims == 1)
        table.resize(size_t(3) * n);
    else if (dims == 3)
        table.resize(size_t(3) * n * n * n);
    state = OK;
    return true;
}

void CubeLUT::setDomainMin(float r, float g, float b)
{
    domainMin[0] = r;
    domainMin[1] = g;
    domainMin[2] = b;
}

void CubeLUT::setDomainMax(float r, float g, float b)
{
    domainMax[0] = r;
    domainMax[1] = g;
    domainMax[2] = b;
}

int CubeLUT::dimensionCount() const
{
    if (state != OK)
        return 0;
    // Another dimension number leaves the table empty, and 0 tells callers so.
    return (dimensions == 1 || dimensions == 3) ? dimensions : 0;
}

unsigned CubeLUT::maxSize() const
{
    if (dimensions == 3)
        return 256;
    if (dimensions == 1)
        return 65536;
    return 0;
}
