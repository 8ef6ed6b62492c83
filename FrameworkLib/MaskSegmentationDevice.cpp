// The device forms of the segmentation steps.
#include "MaskSegmentation.h"

// Does nothing, so calling it before or between the device steps changes no state.
void MaskSegmentation::prepareKernels() {}

// Unlike the bool steps, this one ignores what deviceStepMissing returns and answers with a null
// image, so a caller has to test the pointer before using it.
GPImagePtr MaskSegmentation::duplicate_on_device(GPImagePtr, bool, bool, IntRect const&)
{
    deviceStepMissing("the image copy");
    return nullptr;
}

// The step's name goes to deviceStepMissing and that call's answer becomes the result. The steps
// from here to morph_grayscale_erosion follow the same pattern and leave their image arguments
// untouched.
bool MaskSegmentation::device_copy_labels(GPImagePtr, GPImagePtr)
{
    return deviceStepMissing("device_copy_labels");
}

bool MaskSegmentation::device_copy_masks(GPImagePtr, GPImagePtr)
{
    return deviceStepMissing("device_copy_masks");
}

bool MaskSegmentation::device_copy_indices(GPImagePtr, GPImagePtr)
{
    return deviceStepMissing("device_copy_indices");
}

bool MaskSegmentation::device_copy_floats(GPImagePtr, GPImagePtr)
{
    return deviceStepMissing("device_copy_floats");
}

bool MaskSegmentation::SegRef_initialize_vars(int, int, int)
{
    return deviceStepMissing("SegRef_initialize_vars");
}

bool MaskSegmentation::SegRef_initialize_counters()
{
    return deviceStepMissing("SegRef_initialize_counters");
}

// Neither reference is written, so the caller's two integers keep the values they had before the
// call.
bool MaskSegmentation::SegRef_read_vars(int&, int&)
{
    return deviceStepMissing("SegRef_read_vars");
}

bool MaskSegmentation::change_color_space_device()
{
    return deviceStepMissing("change_color_space_device");
}

// The two float pointers are not written through, so arrays passed in keep their earlier contents
// whatever the result is.
bool MaskSegmentation::reduce_stats(GPImagePtr, float*, float*, bool)
{
    return deviceStepMissing("reduce_stats");
}

bool MaskSegmentation::normalize_device(float const*, float const*)
{
    return deviceStepMissing("normalize_device");
}

bool MaskSegmentation::device_calc_stats(GPImagePtr, GPImagePtr, int, int, int)
{
    return deviceStepMissing("device_calc_stats");
}

bool MaskSegmentation::SegRef_initialize_indices_device()
{
    return deviceStepMissing("SegRef_initialize_indices_device");
}

bool MaskSegmentation::SegRef_hybrid_device()
{
    return deviceStepMissing("SegRef_hybrid_device");
}

bool MaskSegmentation::SegRef_hybrid_HW(bool)
{
    return deviceStepMissing("SegRef_hybrid_HW");
}

bool MaskSegmentation::SegRef_lasso_device()
{
    return deviceStepMissing("SegRef_lasso_device");
}

bool MaskSegmentation::SegRef_Lasso_Ref(bool)
{
    return deviceStepMissing("SegRef_Lasso_Ref");
}

bool MaskSegmentation::SegRef_Fractional_Ref(bool, GPImagePtr, uint16_t)
{
    return deviceStepMissing("SegRef_Fractional_Ref");
}

bool MaskSegmentation::relabel_boundary_to_subject()
{
    return deviceStepMissing("relabel_boundary_to_subject");
}

bool MaskSegmentation::classmap_to_mask_device()
{
    return deviceStepMissing("classmap_to_mask_device");
}

bool MaskSegmentation::fractional_mask_device()
{
    return deviceStepMissing("fractional_mask_device");
}

bool MaskSegmentation::morph_to_boundary_device(int, int, int)
{
    return deviceStepMissing("morph_to_boundary_device");
}

bool MaskSegmentation::overwrite_frozen_values_device()
{
    return deviceStepMissing("overwrite_frozen_values_device");
}

// The images arrive as references to the caller's pointers; this form reassigns neither, so both
// still refer to the same images afterwards.
bool MaskSegmentation::morph_binary_dilation(GPImagePtr&, GPImagePtr&, int)
{
    return deviceStepMissing("morph_binary_dilation");
}

bool MaskSegmentation::morph_binary_erosion(GPImagePtr&, GPImagePtr&, int)
{
    return deviceStepMissing("morph_binary_erosion");
}

bool MaskSegmentation::morph_grayscale_dilation(GPImagePtr&, GPImagePtr&, int, float)
{
    return deviceStepMissing("morph_grayscale_dilation");
}

bool MaskSegmentation::morph_grayscale_erosion(GPImagePtr&, GPImagePtr&, int, float)
{
    return deviceStepMissing("morph_grayscale_erosion");
}

// Outside device mode the left operand is already true, so the call succeeds without reaching
// deviceStepMissing and without creating an image. With deviceMode set, the result is whatever
// deviceStepMissing returns.
bool MaskSegmentation::create_vars_image()
{
    return !deviceMode || deviceStepMissing("the work variables");
}

// Uses the same short circuit as create_vars_image: true at once when deviceMode is off, otherwise
// the answer of deviceStepMissing.
bool MaskSegmentation::create_counters_image()
{
    return !deviceMode || deviceStepMissing("the label counters");
}
