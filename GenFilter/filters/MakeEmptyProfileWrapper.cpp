/*
 * Forwards to newUnnamedColorProfile and returns the holder it gets unchanged.
 */
#include "MakeEmptyProfileWrapper.h"

ColorManager::ColorProfilePtr makeEmptyProfileWrapper()
{
    return newUnnamedColorProfile();
}
