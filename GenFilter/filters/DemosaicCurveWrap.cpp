/*
 * Sends every sample through two tables in turn, one pair before demosaicing and the inverse pair,
 * in reverse order, after it.
 */
#include "DemosaicCurveWrap.h"

#include "DemosaicToneTables.h"
#include "RawCurveTables.h"

void EncodeForDemosaic(BFImageBuffer& buffer)
{
    DemosaicToneTables const& t = DemosaicToneTables::shared();
    RawCurveTables::applyLut16(buffer, t.forwardCurve, t.srgbEncode, DemosaicToneTables::kSize);
}

void DecodeAfterDemosaic(BFImageBuffer& buffer)
{
    DemosaicToneTables const& t = DemosaicToneTables::shared();
    RawCurveTables::applyLut16(buffer, t.srgbDecode, t.inverseCurve, DemosaicToneTables::kSize);
}
