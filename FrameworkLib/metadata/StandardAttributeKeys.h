#pragma once

// Attributes that several metadata families hold, each under its own key.
enum StandardAttribute {
    SA_Rating = 0,
    SA_Orientation,
    SA_Width,
    SA_Height,
    SA_Creator,
    SA_Title,
    SA_Description,
    SA_Count
};

// The keys of one attribute in XMP, Exif and IPTC; null where the family
// has none.
struct StandardAttributeKeys
{
    const char* xmp;
    const char* exif;
    const char* iptc;

    // The row of an attribute; process-wide constants.
    static const StandardAttributeKeys& of(StandardAttribute attribute);
};
