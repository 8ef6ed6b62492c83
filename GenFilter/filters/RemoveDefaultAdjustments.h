#pragma once

class MediaParams;

// The clean-up that follows every edit upgrade: drops adjustments left at
// their registered defaults, in place.
//  - Per layer, the basic ("Basc" without "FiMO"), sharpening ("Shrp") and
//    noise ("NsRd") groups go as a whole when every key of the group is at
//    its default; one differing key keeps the group. Brush-effect settings
//    keep these groups.
//  - In the current layer, crop and rotation, transform, crop enable, aspect
//    ratio and spot heal go each on its own when at its default, and so does
//    each key of the lens ("Lens") and transform ("TfGr") groups.
void removeDefaultAdjustments(MediaParams &params);
