/*
 * Holds the one shared table of transforms, built when instance() is first called.
 */
#include "OrientationTransforms.h"

OrientationTransforms& OrientationTransforms::instance()
{
    static OrientationTransforms transforms;
    return transforms;
}
