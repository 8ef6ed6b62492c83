#include "Dng1dIdentity.h"

const Dng1dIdentity& Dng1dIdentity::instance()
{
    static const Dng1dIdentity identity;
    return identity;
}
