/*
 * Makes the built-in images available through one call to BuiltInResources.
 */
#include "EditControlImages.h"

#include "BuiltInResources.h"

void initEditControlImages()
{
    BuiltInResources::keepForLife();
}
