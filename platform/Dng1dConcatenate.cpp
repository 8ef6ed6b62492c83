#include "Dng1dConcatenate.h"

Dng1dConcatenate::Dng1dConcatenate(const Dng1dFunction& first, const Dng1dFunction& second)
    : m_first(first), m_second(second)
{
}

bool Dng1dConcatenate::isIdentity() const
{
    return m_first.isIdentity() && m_second.isIdentity();
}

double Dng1dConcatenate::evaluate(double x) const
{
    return m_second.evaluate(m_first.evaluate(x));
}

double Dng1dConcatenate::evaluateInverse(double y) const
{
    return m_first.evaluateInverse(m_second.evaluateInverse(y));
}
