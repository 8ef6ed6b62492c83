/*
 * Gives a profile holder its name on construction and closes its Little CMS handle, if there is
 * one, once on destruction, copying being deleted.
 */
#include "ColorProfileWrapper.h"

#include "PixelOrganization.h"

#include <QUuid>

#include <lcms2.h>

ColorManager::ColorProfileWrapper::ColorProfileWrapper(void* handle, const QString& name)
    : m_handle(handle)
    , m_name(name.isEmpty() ? QUuid::createUuid().toString() : name)
    , m_colorSpace(PixelOrganization::kColorSpaceUnassigned)
{
}

ColorManager::ColorProfileWrapper::~ColorProfileWrapper()
{
    if (m_handle)
        cmsCloseProfile(static_cast<cmsHPROFILE>(m_handle));
}
