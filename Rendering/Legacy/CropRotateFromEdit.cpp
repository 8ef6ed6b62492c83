/*
 * Fills crop from the edit's parameters even when it returns false; true needs both the enabling
 * flag and a set crop.
 */
#include "CropRotateFromEdit.h"

#include "FourCharCode.h"
#include "MediaParams.h"

bool CropRotateFromEdit(MediaParams const& params, CropRotateValue& crop)
{
    crop = CropRotateValue(params.value(fourCharCode("CrRt")).toString(), true);
    QVariant const enabled = params.value(fourCharCode("CRtE"));
    bool const on = enabled.canConvert<bool>() && enabled.toBool();
    return on && crop.isSet;
}
