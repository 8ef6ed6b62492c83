/*
 * Starts OpenCL kernels over a two-dimensional range. The template turns an image list and a size
 * into a group size and a rounded total size, then passes both to EasyTransfer. The classes made
 * by the macro add only a kernel name and the record type of its arguments. Callers normally use
 * launch, which fits the group to the device; launchWithSide takes the side as given.
 */
#pragma once

#include "EasyTransfer.h"
#include "Segmentation.cl"

#include <cstdint>

// The launches of the segmentation kernels. Each wrapper names one kernel of
// ":kernels/Segmentation.cl" and shares the calling thread's record of its
// type; launches cover an image (or a given number of items) in square work
// groups of at most SEG_GROUP_SIDE on a side.
template <typename T>
class SegmentationTransfer : public EasyTransfer<T>
{
public:
    static constexpr int kAlgorithm = 4;

    // The kernel name is looked up by its text, so a misspelt one still compiles here.
    explicit SegmentationTransfer(char const* kernel)
        : EasyTransfer<T>(QStringLiteral(":kernels/Segmentation.cl"), QString::fromLatin1(kernel), kAlgorithm, 1, 2)
    {
    }

    // One item per pixel of the last image, or width x height items.
    bool launch(QList<QVariant> const& images, std::shared_ptr<GPDevice>& device, int width = 0, int height = 0)
    {
        if (!device || images.isEmpty())
            return false;
        // One missing dimension is enough to take both from the last image: a call with width 500
        // and no height ignores the 500. The order of the list therefore matters when no size is
        // given.
        if (width <= 0 || height <= 0)
        {
            // The value is null when the last entry holds something other than a GPImagePtr, for
            // instance a plain number; such a list needs an explicit size.
            GPImagePtr const last = images.last().value<GPImagePtr>();
            if (!last)
                return false;
            width = last->descriptor().width;
            height = last->descriptor().height;
        }
        // The this-> is required: the base depends on T, and an unqualified name would not be
        // looked up in it.
        uint64_t const limit = this->kernelThreadLimit(device);
        if (limit == 0)
            return false;
        // Halves the side until the square group fits the kernel's limit. A side of 16 under a
        // limit of 100 needs 256 items and is too large; 8 needs 64 and is taken. A side of 1 fits
        // any limit left at this point, so the loop ends with a usable value. The product is
        // formed in 64 bits, as unsigned long has only 32 on some platforms.
        unsigned long side = SEG_GROUP_SIDE;
        while (side > 1 && uint64_t(side) * side > limit)
            side /= 2;
        return launchWithSide(images, device, width, height, side);
    }

    // With a fixed square work group; false when the device cannot run it.
    bool launchWithSide(QList<QVariant> const& images, std::shared_ptr<GPDevice>& device, int width, int height,
                        unsigned long side)
    {
        // A side of 0 would divide by zero in the rounding below.
        if (width <= 0 || height <= 0 || side == 0)
            return false;
        // Makes the total size a multiple of the group side: 100 with a side of 16 becomes 112.
        // The 12 extra columns run as items too, so a kernel must expect positions beyond the
        // requested size.
        auto const roundUp = [side](int v) { return (unsigned long)((v + int(side) - 1) / int(side)) * side; };
        // The list holds the group's two sides first and the total width and height after them.
        return this->runWithArguments(images, false, {side, side, roundUp(width), roundUp(height)}, device);
    }

    // The names every wrapper of the file is built under, for the kernel preparation.
    QString key() const { return this->operationKey(); }
};

// Record must be the struct that the named kernel reads, since nothing here checks the pair.
// Wrappers with the same Record derive from the same SegmentationTransfer type and differ only in
// the kernel name.
#define LV_SEGMENTATION_TRANSFER(Name, Record, Kernel)                     \
    class Name : public SegmentationTransfer<Record>                       \
    {                                                                      \
    public:                                                                \
        Name() : SegmentationTransfer<Record>(Kernel) {}                   \
    };

// Class and kernel names do not always correspond: Xfer_SegRef_Normalize runs SEG_Normalize, and
// Xfer_SegRef_ReduceStats runs SEG_CalcStats. Go by the string when looking for a kernel.
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_change_color_space, SEG_SegRefStruct, "SEG_SegRef_change_color_space")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_Normalize, SEG_NormalizeDataStruct, "SEG_Normalize")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_initialize_indices, SEG_SegRefStruct, "SEG_SegRef_initialize_indices")
LV_SEGMENTATION_TRANSFER(Xfer_Modify_LabelType, SEG_CopyStruct, "SEG_Modify_LabelType")
LV_SEGMENTATION_TRANSFER(Xfer_Copy_LabelType, SEG_CopyStruct, "SEG_copy_LabelType")
LV_SEGMENTATION_TRANSFER(Xfer_Copy_MaskType, SEG_CopyStruct, "SEG_copy_MaskType")
LV_SEGMENTATION_TRANSFER(Xfer_Copy_IndexType, SEG_CopyStruct, "SEG_copy_IndexType")
LV_SEGMENTATION_TRANSFER(Xfer_Copy_float, SEG_CopyStruct, "SEG_copy_float")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_initialize_vars, SEG_VarsStruct, "SEG_Initialize_Vars")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_initialize_counters, SEG_CountersStruct, "SEG_Initialize_Counters")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_record_counters, SEG_CountersStruct, "SEG_Record_Counters")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_hybrid_HW, SEG_SegRef2Struct, "SEG_SegRef_hybrid_HW")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_hybrid2, SEG_SegRef2Struct, "SEG_SegRef_hybrid2")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_hybridRef, SEG_SegRefStruct, "SEG_SegRef_hybridRef")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_Classmap_to_mask, SEG_SegRefStruct, "SEG_SegRef_Classmap_to_Mask")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_Lasso_HW, SEG_SegRef2Struct, "SEG_SegRef_Lasso_HW")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_Lasso_Ref, SEG_SegRefStruct, "SEG_SegRef_Lasso_Ref")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_Fractional_HW, SEG_SegRef2Struct, "SEG_SegRef_Fractional_HW")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_Fractional_Ref, SEG_SegRefStruct, "SEG_SegRef_Fractional_Ref")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_Fractional_Mask, SEG_SegRefStruct, "SEG_Fractional_Mask")
LV_SEGMENTATION_TRANSFER(Xfer_Morph_to_Boundary, SEG_SegRefStruct, "SEG_Morph_to_Boundary")
LV_SEGMENTATION_TRANSFER(Xfer_Overwrite_Frozen_Values, SEG_SegRefStruct, "SEG_Overwrite_Frozen_Values")
LV_SEGMENTATION_TRANSFER(Xfer_Binary_Dilation, SEG_MorphologyStruct, "SEG_Binary_Dilation")
LV_SEGMENTATION_TRANSFER(Xfer_Grayscale_Dilation, SEG_MorphologyStruct, "SEG_Grayscale_Dilation")
LV_SEGMENTATION_TRANSFER(Xfer_Binary_Erosion, SEG_MorphologyStruct, "SEG_Binary_Erosion")
LV_SEGMENTATION_TRANSFER(Xfer_Grayscale_Erosion, SEG_MorphologyStruct, "SEG_Grayscale_Erosion")
LV_SEGMENTATION_TRANSFER(Xfer_Reduce_Resolution_Source, SEG_ResolutionStruct, "SEG_Reduce_Resolution_Source")
LV_SEGMENTATION_TRANSFER(Xfer_Reduce_Resolution_Classmap, SEG_ResolutionStruct, "SEG_Reduce_Resolution_Classmap")
LV_SEGMENTATION_TRANSFER(Xfer_Expand_Resolution_Classmap, SEG_ResolutionStruct, "SEG_Expand_Resolution_Classmap")
LV_SEGMENTATION_TRANSFER(Xfer_SegRef_ReduceStats, SEG_StatsStruct, "SEG_CalcStats")

#undef LV_SEGMENTATION_TRANSFER
