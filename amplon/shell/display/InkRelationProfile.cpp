/*
 * Builds a CMYK profile in memory by sampling the ink formula over a four-dimensional grid. Make
 * opens an sRGB-to-Lab transform, SampleInks uses it to fill each grid node, and the finished
 * table is tagged and serialised to bytes.
 */
#include "InkRelationProfile.h"

#include <lcms2.h>

namespace amplon {

namespace {

struct Cargo
{
    cmsHTRANSFORM toLab;
    double strength;
};

int SampleInks(cmsUInt16Number const in[], cmsUInt16Number out[], void* data)
{
    auto const* cargo = static_cast<Cargo const*>(data);
    // Inks run from 0 to 65535 for full ink. At strength 0.5 with full cyan and full black, k is
    // 0.5 and red is 0.5 * 0.5 = 0.25.
    double const k = 1.0 - cargo->strength * in[3] / 65535.0;
    cmsFloat64Number rgb[3];
    for (int i = 0; i < 3; ++i)
        rgb[i] = (1.0 - cargo->strength * in[i] / 65535.0) * k;
    cmsDoTransform(cargo->toLab, rgb, out, 1);
    return 1;
}

} // namespace

QByteArray InkRelationProfile::Make(double strength)
{
    cmsHPROFILE srgb = cmsCreate_sRGBProfile();
    cmsHPROFILE lab = cmsCreateLab4Profile(nullptr);
    Cargo cargo{cmsCreateTransform(srgb, TYPE_RGB_DBL, lab, TYPE_Lab_16, INTENT_RELATIVE_COLORIMETRIC, 0), strength};
    cmsCloseProfile(srgb);
    cmsCloseProfile(lab);
    if (!cargo.toLab)
        return QByteArray();
    QByteArray bytes;
    cmsHPROFILE profile = cmsCreateProfilePlaceholder(nullptr);
    cmsPipeline* table = cmsPipelineAlloc(nullptr, 4, 3);
    cmsStage* grid = cmsStageAllocCLut16bit(nullptr, 17, 4, 3, nullptr);
    // A v4 table is stored as curves, grid, curves: both curve sets identity.
    if (profile && table && grid && cmsStageSampleCLut16bit(grid, SampleInks, &cargo, 0) &&
        cmsPipelineInsertStage(table, cmsAT_BEGIN, grid))
    {
        // The pipeline owns the stage once it is inserted; clearing the pointer keeps the cleanup
        // below from freeing it twice.
        grid = nullptr;
        cmsPipelineInsertStage(table, cmsAT_BEGIN, cmsStageAllocToneCurves(nullptr, 4, nullptr));
        cmsPipelineInsertStage(table, cmsAT_END, cmsStageAllocToneCurves(nullptr, 3, nullptr));
        cmsSetProfileVersion(profile, 4.3);
        cmsSetDeviceClass(profile, cmsSigOutputClass);
        cmsSetColorSpace(profile, cmsSigCmykData);
        cmsSetPCS(profile, cmsSigLabData);
        // The first save, without a buffer, only yields the size; the second writes the bytes.
        cmsUInt32Number size = 0;
        if (cmsWriteTag(profile, cmsSigAToB0Tag, table) && cmsWriteTag(profile, cmsSigMediaWhitePointTag, cmsD50_XYZ()) &&
            cmsSaveProfileToMem(profile, nullptr, &size) && size > 0)
        {
            bytes.resize(int(size));
            if (!cmsSaveProfileToMem(profile, bytes.data(), &size))
                bytes.clear();
        }
    }
    if (grid)
        cmsStageFree(grid);
    if (table)
        cmsPipelineFree(table);
    if (profile)
        cmsCloseProfile(profile);
    // Deleted last, as the sampling calls it through cargo.
    cmsDeleteTransform(cargo.toLab);
    return bytes;
}

} // namespace amplon
