/*
 * Owns an lcms2 transform and runs it over packed float pixels. The handle arrives ready made and
 * is deleted once, with the object; copying is disabled so that two wrappers cannot delete the
 * same handle. The stored formats and channel counts are descriptions for callers and do not
 * influence run.
 */
#include "ColorTransformWrapper.h"

#include "ColorProfileWrapper.h"

#include <lcms2.h>


ColorManager::ColorTransformWrapper::ColorTransformWrapper(void* handle, ColorProfilePtr source,
                                                           ColorProfilePtr destination,
                                                           Format sourceFormat,
                                                           Format destinationFormat,
                                                           int sourceChannels,
                                                           int destinationChannels)
    : m_handle(handle)
    , m_source(std::move(source))
    , m_destination(std::move(destination))
    , m_sourceFormat(sourceFormat)
    , m_destinationFormat(destinationFormat)
    , m_sourceChannels(sourceChannels)
    , m_destinationChannels(destinationChannels)
{
}

ColorManager::ColorTransformWrapper::~ColorTransformWrapper()
{
    // The body runs before the members are destroyed, so the transform goes while the profile
    // pointers are still held.
    if (m_handle)
        cmsDeleteTransform(static_cast<cmsHTRANSFORM>(m_handle));
}

void ColorManager::ColorTransformWrapper::run(const float* source, float* destination, int count) const
{
    // A negative count must stop here: cast to unsigned, -1 would ask for 4294967295 pixels.
    if (count <= 0 || !m_handle)
        return;
    cmsDoTransform(static_cast<cmsHTRANSFORM>(m_handle), source, destination, cmsUInt32Number(count));
}
