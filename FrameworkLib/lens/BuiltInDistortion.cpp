/*
 * Finds stored distortion data for a camera or lens at a given focal length. GetBuiltInDistortion
 * joins maker and model into a key, which substitute may replace with the name of a kit lens or
 * mount, or answer at once with a point set. Otherwise the key and the lens name are compared with
 * the row names of two constant tables, and one FocalSearch per table picks the nearest row or the
 * two rows to interpolate between. When both tables match, the one whose row lies nearer to the
 * focal length decides the result.
 */
#include "BuiltInDistortion.h"

#include <cmath>
#include <initializer_list>

namespace {

// One row of the camera table. Rows of one name need not be adjacent or sorted, because the search
// reads the whole table and compares the focal length of each matching row.
struct CameraRow
{
    // Compared as a whole, ignoring case, with the key and the lens name. A spelling changed here
    // must also be changed in substitute, which writes these names into the key. The text is read
    // as Latin-1.
    const char* name;
    CameraDistortionRecord record;
};

// One row of the lens table. The model type decides whether a match counts: a row with
// LensProfileModel::None gives no lens model even when its name and length fit, while a row with
// zero coefficients and another type is still reported as BuiltInLensModel.
struct LensRow
{
    const char* name;
    LensDistortionModel model;
};

// Calibrations of cameras and of the kit lenses some cameras are pointed at.
// Rows of one name are one camera or lens at several focal lengths, not
// always in ascending order. Rows without a calibration of their own are
// identities (kr0 1, scale 1).
const std::vector<CameraRow>& cameraDistortionTable()
{
    // Fields: focal length, crop factor, width, height, fx, fy, cx, cy,
    // kr0..kr3, kt0, kt1, scale, model.
    static const std::vector<CameraRow> table = {
        {"Sony DSC-RX100", {10.4f, 2.6923079f, 5504, 3672, 0.784254f, 0.784254f, 0.5f, 0.5f, 1, -0.24f, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX100", {12.8f, 2.6923079f, 5504, 3672, 0.949729f, 0.949729f, 0.49775f, 0.505288f, 1.035434f, -0.11571f, -1.2e-05f, 0.005204f, 0, 0, 1, 1}},
        {"Sony DSC-RX100", {13.58f, 2.6923079f, 5504, 3672, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX100", {14.8f, 2.6923079f, 5504, 3672, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX100", {19.1f, 2.6923079f, 5504, 3672, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX100", {22, 2.6923079f, 5504, 3672, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX100", {25, 2.6923079f, 5504, 3672, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX100", {37.1f, 2.6923079f, 5504, 3672, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX10", {8.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX10", {11.6f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony DSC-RX10", {20.2f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5T", {16, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5", {16, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5", {24, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5", {28, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5", {45, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony NEX-5", {55, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony ILCE-5000", {16, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony ILCE-5000", {17, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Sony ILCE-5000", {25, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon EOS M", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon EOS M", {24, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon EOS M", {28, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon EOS M", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot S120", {5.2f, 4.5873718f, 4048, 3048, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot S120", {10.7f, 4.5873718f, 4048, 3048, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot S120", {12, 4.5873718f, 4048, 3048, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot S120", {18, 4.5873718f, 4048, 3048, 2.511858f, 2.511858f, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Canon PowerShot G1 X Mark II", {12.5f, 1.85f, 4352, 2904, 0.64595f, 0.64595f, 0.500909f, 0.5f, 0.999155f, -0.325289f, 0.153066f, -0.036568f, 0, 0, 0.9f, 1}},
        {"Canon PowerShot G1 X Mark II", {17.5f, 1.85f, 4352, 2904, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot G1 X Mark II", {19.4f, 1.85f, 4352, 2904, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot G1 X Mark II", {62.5f, 1.85f, 4352, 2904, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot G7 X", {8.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot G7 X", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot SX50", {4.3f, 0, 4000, 3000, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot SX50", {9, 0, 4168, 3062, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Canon PowerShot SX50", {18, 0, 4168, 3062, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Nikon 1 AW1", {11, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon 1 AW1", {13.5f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon 1 AW1", {14, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon 1 AW1", {15.6f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon 1 AW1", {18.2f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon 1 AW1", {24.1f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon 1 AW1", {27.5f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon COOLPIX P330", {5.1f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon COOLPIX P330", {6, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon COOLPIX P330", {7.5f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon COOLPIX P330", {9.6f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon COOLPIX P330", {11.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon COOLPIX P330", {14.3f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon Generic 4.6 6-42.6mm", {6, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon Generic 4.6 6-42.6mm", {10.7f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikon Generic 4.6 6-42.6mm", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Nikkor 35mm f/1.4", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikkor 28-70mm f/2.8", {28, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikkor 28-70mm f/2.8", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Nikkor 28-70mm f/2.8", {50, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {19.6f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {55, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {40.7f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {23.3f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {25.4f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {34.3f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF18-55mmF2.8-4", {35.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm X-Pro1", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm X-Pro1", {60, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm X-Pro1", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Fujifilm XC16-50mmF3.5-5.6", {16, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XC16-50mmF3.5-5.6", {50, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Fujifilm XC16-50mmF3.5-5.6", {34, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XC16-50mmF3.5-5.6", {23.2f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XC16-50mmF3.5-5.6", {28.2f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XC16-50mmF3.5-5.6", {27, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XC16-50mmF3.5-5.6", {25.6f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF1", {6.4f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF1", {25.6f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Fujifilm XF1", {12.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XF1", {16.7f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XQ1", {6.4f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XQ1", {14.9f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XQ1", {11.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm XQ1", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 0}},
        {"Fujifilm X-S1", {6.1f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm X-S1", {6.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm X-S1", {10.3f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Fujifilm X-S1", {31.1f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Olympus STYLUS1", {6, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Olympus STYLUS1", {6.7f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Olympus STYLUS1", {9, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Olympus STYLUS1", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Olympus STYLUS1", {28.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung 18-55mmF3.5-5.6", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung 18-55mmF3.5-5.6", {24, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung 18-55mmF3.5-5.6", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung 18-55mmF3.5-5.6", {42, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung EX1", {5.2f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung EX1", {6.5f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung EX1", {7.8f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung EX1", {9.1f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung EX1", {10.6f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung EX1", {12.3f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Samsung EX1", {14.3f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q01 8.5mmF1.9", {8.5f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q02 5-15mm F2.8-4.5", {5, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q02 5-15mm F2.8-4.5", {5.947f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q02 5-15mm F2.8-4.5", {6.852f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q02 5-15mm F2.8-4.5", {7.895f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q02 5-15mm F2.8-4.5", {9.096f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q02 5-15mm F2.8-4.5", {10.48f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"Pentax Q02 5-15mm F2.8-4.5", {12.075f, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL II", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL II", {24, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL II", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL II", {45, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6 AL", {18, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6 AL", {24, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6 AL", {35, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6 AL", {45, 0, 0, 0, 1, 1, 0.5f, 0.5f, 1, 0, 0, 0, 0, 0, 1, 1}},
    };
    // Built on the first call and kept until the program ends, so the row indices and references
    // the search holds stay valid.
    return table;
}

// Distortion polynomials of lenses and fixed-lens cameras; uncalibrated rows
// are identities.
const std::vector<LensRow>& lensModelTable()
{
    // Fields: focal length, crop factor, a, b, c, model.
    static const std::vector<LensRow> table = {
        {"Sony NEX-7", {18, 1.534f, 0.02897f, -0.0892f, 0.03513f, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-7", {19, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-7", {20, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-7", {24, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-7", {30, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-7", {35, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-7", {55, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-3", {16, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-3", {20, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-3", {24, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-3", {35, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Sony NEX-3", {50, 1.534f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {6.1f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {6.8f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {6.9f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {8, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {8.2f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {9.4f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {10, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {12.1f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {12.3f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {15, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {16.6f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {19.7f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {22.1f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {27.8f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G16", {30.5f, 4.65f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon EOS 1200D", {18, 1.6f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon EOS 1200D", {24, 1.6f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon EOS 1200D", {29, 1.6f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon EOS 1200D", {35, 1.6f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon EOS 1200D", {41, 1.6f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon EOS 1200D", {46, 1.6f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon EOS 1200D", {55, 1.6f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {15.1f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {19.56f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {21.3f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {22.45f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {29.3f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {31.92f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {41.88f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Canon PowerShot G1 X Mark II", {51.33f, 1.8f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon COOLPIX P330", {18.2f, 4.706f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon COOLPIX P330", {22.4f, 4.706f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon COOLPIX P330", {25.5f, 4.706f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon CX", {10, 2.727f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon CX", {14, 2.727f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon CX", {18.2f, 2.727f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon CX", {20.3f, 2.727f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon CX", {23.6f, 2.727f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon CX", {30, 2.727f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikkor 24-70mm f/2.8G ED", {24, 1, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikkor 24-70mm f/2.8G ED", {28, 1, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikkor 24-70mm f/2.8G ED", {35, 1, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikkor 24-70mm f/2.8G ED", {44, 1, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikkor 24-70mm f/2.8G ED", {50, 1, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikkor 24-70mm f/2.8G ED", {70, 1, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Nikon F AF 1.0 24-85mm", {24, 1, 0, 0, 0, LensProfileModel::None}},
        {"Nikon F AF 1.0 24-85mm", {35, 1, 0, 0, 0, LensProfileModel::None}},
        {"Nikon F AF 1.0 24-85mm", {40, 1, 0, 0, 0, LensProfileModel::None}},
        {"Nikon F AF 1.5 18-55mm", {18, 1.5f, 0, 0, 0, LensProfileModel::None}},
        {"Nikon F AF 1.5 18-55mm", {24, 1.5f, 0, 0, 0, LensProfileModel::None}},
        {"Nikon F AF 1.5 18-55mm", {35, 1.5f, 0, 0, 0, LensProfileModel::None}},
        {"Nikon Df", {50, 1, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Fujifilm X100", {23, 1.523f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Fujifilm X20", {7.1f, 3.93f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Fujifilm X20", {8.9f, 3.93f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Fujifilm X20", {12.2f, 3.93f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Fujifilm X20", {19.5f, 3.93f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Fujifilm X20", {28.4f, 3.93f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 II", {14, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 II", {18, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 II", {25, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 II", {30, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 II", {35, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 II", {42, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 L", {13.56f, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 L", {16.49f, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 L", {24.4f, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 L", {34.28f, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Olympus M.14-42mmF3.5-5.6 L", {41.01f, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"OLYMPUS M.17mm F2.8", {17, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung 30mmF2", {30, 1.54f, -0.00596f, 0, 0, LensProfileModel::DistortionPoly3}},
        {"Samsung 20-50mmF3.5-5.6", {20, 1.54f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung 20-50mmF3.5-5.6", {24, 1.54f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung 20-50mmF3.5-5.6", {28, 1.54f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung 20-50mmF3.5-5.6", {35, 1.54f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung 20-50mmF3.5-5.6", {45, 1.54f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung 20-50mmF3.5-5.6", {50, 1.54f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung WB2000", {24, 5.69f, 0.025289f, -0.097418f, 0.015576f, LensProfileModel::DistortionPTLens}},
        {"Samsung WB2000", {28, 5.69f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung WB2000", {35, 5.69f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung WB2000", {42, 5.69f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung WB2000", {50, 5.69f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung WB2000", {60, 5.69f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Samsung WB2000", {70, 5.69f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6", {18, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6", {24, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6", {35, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6", {42.5f, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA L 18-55mm F3.5-5.6", {55, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL WR", {18, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL WR", {23.1f, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL WR", {28.1f, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL WR", {37.5f, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL WR", {42.5f, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-55mm F3.5-5.6 AL WR", {55, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-135mm F3.5-5.6", {18, 1.5f, 0, 0, 0, LensProfileModel::DistortionPoly3}},
        {"smc PENTAX-DA 18-135mm F3.5-5.6", {24, 1.5f, 0, 0, 0, LensProfileModel::DistortionPoly3}},
        {"smc PENTAX-DA 18-135mm F3.5-5.6", {36, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"smc PENTAX-DA 18-135mm F3.5-5.6", {53, 1.5f, 0, 0, 0, LensProfileModel::DistortionPoly3}},
        {"smc PENTAX-DA 18-135mm F3.5-5.6", {68, 1.5f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"PENTAX 6.0-24mm F1.8-2.5", {6, 4.85f, 0, 0, 0, LensProfileModel::DistortionPoly3}},
        {"PENTAX 6.0-24mm F1.8-2.5", {7.6f, 4.85f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"PENTAX 6.0-24mm F1.8-2.5", {10.2f, 4.85f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"PENTAX 6.0-24mm F1.8-2.5", {12.6f, 4.85f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"PENTAX 6.0-24mm F1.8-2.5", {15.2f, 4.85f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G 14/F2.5", {14, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO PZ 14-42/F3.5-5.6", {14, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO PZ 14-42/F3.5-5.6", {18, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO PZ 14-42/F3.5-5.6", {25, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO PZ 14-42/F3.5-5.6", {35, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO PZ 14-42/F3.5-5.6", {42, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO 14-140/F4.0-5.8", {14, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO 14-140/F4.0-5.8", {18, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO 14-140/F4.0-5.8", {25, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"LUMIX G VARIO 14-140/F4.0-5.8", {32, 2, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Panasonic DMC-LX7", {4.7f, 5.1f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Panasonic DMC-LX7", {5.5f, 5.1f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Panasonic DMC-LX7", {6.9f, 5.1f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Panasonic DMC-LX7", {9.8f, 5.1f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Panasonic DMC-LX7", {13.7f, 5.1f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
        {"Panasonic DMC-LX7", {17.7f, 5.1f, 0, 0, 0, LensProfileModel::DistortionPTLens}},
    };
    return table;
}

// The one camera whose calibration is a set of point pairs, at 4.3 mm.
const std::pair<float, float> kFujifilmS1Distorted[] = {{350, 843},   {347, 2847},  {4400, 1061}, {4421, 2863},
                                                        {2923, 665},  {2972, 3110}, {339, 2184},  {4344, 2151},
                                                        {2148, 1379}, {2232, 2700}};
// Point i here belongs to point i of kFujifilmS1Distorted: (260, 797) goes with (350, 843). Both
// arrays must keep the same length and order.
const std::pair<float, float> kFujifilmS1Corrected[] = {{260, 797},   {236, 2899},  {4487, 1024}, {4550, 2928},
                                                        {2889, 702},  {2953, 3081}, {275, 2192},  {4406, 2164},
                                                        {2153, 1398}, {2227, 2643}};

// Whether the camera key names this model. A model name ending in a digit
// does not match a longer number ("X-T1" is not "X-T100", "NX300" not
// "NX3000"); a series name such as "Nikon 1 J" matches every member.
bool namesModel(const QString& key, const QString& name)
{
    // Taken from the name, not from the key: "Nikon 1 J" ends in a letter, so no digit check
    // applies and "Nikon 1 J5" matches. An empty name would match any key, since indexOf finds it
    // at 0.
    const bool endsInDigit = !name.isEmpty() && name.back().isDigit();
    // The name may stand anywhere in the key, so a longer maker text in front does no harm: "NIKON
    // CORPORATION NIKON D700" matches "Nikon D700". When a digit rules out one occurrence, the
    // search goes on one character later, as a later occurrence may still fit.
    for (int at = key.indexOf(name, 0, Qt::CaseInsensitive); at >= 0;
         at = key.indexOf(name, at + 1, Qt::CaseInsensitive)) {
        const int next = at + name.size();
        // A name that ends the key is a match, and the size test also keeps at(next) inside the
        // string. For "Nikon D700" in "Nikon D7000" the next character is 0, so that occurrence is
        // passed over.
        if (!endsInDigit || next >= key.size() || !key.at(next).isDigit())
            return true;
    }
    return false;
}

// True as soon as one name fits. The digit rule is applied to each name separately, so one list
// can mix full model names and series names.
bool namesAny(const QString& key, std::initializer_list<const char*> names)
{
    for (const char* name : names)
        if (namesModel(key, QLatin1String(name)))
            return true;
    return false;
}

// Full equality, unlike namesModel: the row "Sony NEX-5" does not serve a "Sony NEX-5T", and "smc
// PENTAX-DA L 18-55mm F3.5-5.6" stays apart from the same name with " AL" at its end. Either text
// may match, so one search can gather rows named after the body together with rows named after the
// lens.
bool isRowFor(const char* name, const QString& key, const QString& lens)
{
    const QLatin1String rowName(name);
    return key.compare(rowName, Qt::CaseInsensitive) == 0 || lens.compare(rowName, Qt::CaseInsensitive) == 0;
}

// The nearest row to f and the rows just below and above it.
struct FocalSearch
{
    // Larger than any distance between real focal lengths, so the first matching row becomes the
    // nearest. nearest stays -1 when no row matched, and that is the caller's test for a match.
    float nearestDistance = 1e10f;
    int nearest = -1;
    // The two limits double as marks for "none found": 0 and 1000 lie outside the lengths in the
    // tables, and bracketed tests for them. A row of 1000 mm or more could not serve as the upper
    // one without a change here.
    float lowFocal = 0;
    float highFocal = 1000;
    int low = -1;
    int high = -1;

    // Takes the matching rows one by one, in any order. With f = 11.6 and the "Sony DSC-RX100"
    // rows, 10.4 becomes low and 12.8 becomes high; the rows from 13.58 to 37.1 then change
    // nothing, as they lie above the high row already found.
    void consider(int index, float rowFocal, float f)
    {
        // A row exactly at f counts as low and not as high, so highFocal stays greater than f and
        // the weights cannot divide by zero. Of two rows with the same length the later one is
        // kept, because the comparisons are >= and <=.
        if (rowFocal <= f) {
            if (rowFocal >= lowFocal) {
                low = index;
                lowFocal = rowFocal;
            }
        } else if (rowFocal <= highFocal) {
            high = index;
            highFocal = rowFocal;
        }
        // Strictly less, so of two rows equally far from f the first in the table stays the
        // nearest. The distance is used again at the end of GetBuiltInDistortion, to choose
        // between the two tables.
        if (std::fabs(f - rowFocal) < nearestDistance) {
            nearestDistance = std::fabs(f - rowFocal);
            nearest = index;
        }
    }
    // False when f lies below the shortest matching row, or at or beyond the longest. The caller
    // then takes the nearest row unchanged instead of extrapolating.
    bool bracketed() const { return lowFocal > 0 && highFocal < 1000; }
    // The two weights add up to 1 and the nearer row weighs more: between rows at 18 and 19 mm, f
    // = 18.25 gives (19 - 18.25) / 1 = 0.75 for the low row and 0.25 for the high one. They have a
    // meaning only when bracketed is true; otherwise 0 or 1000 would take the place of a row's
    // length.
    float lowWeight(float f) const { return (highFocal - f) / (highFocal - lowFocal); }
    float highWeight(float f) const { return (f - lowFocal) / (highFocal - lowFocal); }
};

// Points the camera key at the rows of its kit lens or mount. True when the
// camera's data are the point set, which is then written.
bool substitute(QString& key, QString& lens, float f, LensDistortionModel& model,
                std::vector<std::pair<float, float>>& distorted, std::vector<std::pair<float, float>>& corrected)
{
    // key is the caller's own string, so the new name reaches the table searches. The false
    // returned here means "no point set, search the tables" and lets a branch end with return
    // to(...). The first test that fits therefore wins, which makes the order of the tests part of
    // the result.
    const auto to = [&](const char* name) {
        key = QLatin1String(name);
        return false;
    };
    // Comes first because a "Nikon 1 J1" at 35 mm with an unnamed lens would otherwise be taken by
    // the 35 mm Nikkor test below. The "Nikon 1 AW1" fits none of the three names; it has rows of
    // its own in the camera table.
    if (namesAny(key, {"Nikon 1 J", "Nikon 1 V", "Nikon 1 S"}))
        return to("Nikon CX");
    // Only a Nikon body at 35 mm with an unnamed lens is taken for the
    // 35 mm Nikkor; other makers' lenses of that length are not it.
    if (lens.contains(QLatin1String("Nikkor 35mm f/1.4G ED")) ||
        (!lens.contains(QLatin1String("Nikkor")) && f == 35.0f && namesModel(key, QStringLiteral("Nikon"))))
        return to("Nikkor 35mm f/1.4");
    // The lens tests come before the body tests, so this lens on a "Nikon D800" gets its own rows
    // and not the 24-85 mm ones. contains compares case here, unlike namesModel.
    if (lens.contains(QLatin1String("Nikkor 28-70mm f/2.8")))
        return to("Nikkor 28-70mm f/2.8");
    // Searches for the shorter text without "G ED", but gives the key the full row name, since
    // isRowFor accepts nothing less.
    if (lens.contains(QLatin1String("Nikkor 24-70mm f/2.8")))
        return to("Nikkor 24-70mm f/2.8G ED");
    // The digit rule keeps a "Nikon D7000" out of this group, although its key contains the text
    // "Nikon D700"; it goes on to the next test. The rows named here and there carry
    // LensProfileModel::None, so by themselves they lead to NoBuiltInDistortion.
    if (namesAny(key, {"Nikon D600", "Nikon D610", "Nikon D700", "Nikon D800"}))
        return to("Nikon F AF 1.0 24-85mm");
    if (namesAny(key, {"Nikon D3000", "Nikon D3100", "Nikon D3200", "Nikon D3300", "Nikon D5000", "Nikon D5100",
                       "Nikon D5200", "Nikon D5300", "Nikon D7000", "Nikon D7100"}))
        return to("Nikon F AF 1.5 18-55mm");
    // These are camera table rows at 6, 10.7 and 18 mm. At 15 mm the low row is the one at 10.7
    // with model 1, so the record counts; from 18 mm up the 18 mm row is used, whose model is 0,
    // and no camera record is reported.
    if (namesAny(key, {"Nikon COOLPIX P6000", "Nikon COOLPIX P7000", "Nikon COOLPIX P7100", "Nikon COOLPIX P7800"}))
        return to("Nikon Generic 4.6 6-42.6mm");
    // The new key still contains "Fujifilm", which the focal scale in GetBuiltInDistortion depends
    // on. It is not taken for a "Fujifilm XF1" there, because in "XF18-55mm" a digit follows the
    // 1.
    if (namesAny(key, {"Fujifilm X-T1", "Fujifilm X-E1", "Fujifilm X-E2"}))
        return to("Fujifilm XF18-55mmF2.8-4");
    if (namesAny(key, {"Fujifilm X-A1", "Fujifilm X-M1"}))
        return to("Fujifilm XC16-50mmF3.5-5.6");
    // Within 3 mm of 4.3, so from about 1.3 to 7.3 mm, the point set answers the query. At other
    // lengths no later test fits this camera, and the tables are searched under its own key, which
    // no row bears.
    if (namesModel(key, QStringLiteral("Fujifilm S1")) && std::fabs(f - 4.3f) <= 3) {
        // assign replaces whatever the caller's vectors held. Besides the points only the focal
        // length and the model type are written; the coefficients a, b and c, the crop factor and
        // the camera record stay as the caller passed them.
        distorted.assign(std::begin(kFujifilmS1Distorted), std::end(kFujifilmS1Distorted));
        corrected.assign(std::begin(kFujifilmS1Corrected), std::end(kFujifilmS1Corrected));
        model.focalLength = 4.3f;
        model.model = LensProfileModel::DistortionPTLens;
        return true;
    }
    if (namesAny(key, {"Olympus E-PL5", "Olympus E-P5"}))
        return to("Olympus M.14-42mmF3.5-5.6 II");
    // The E-M10 is listed in two spellings, because a key with the longer maker text does not
    // contain "Olympus E-M10" as one piece.
    if (namesAny(key, {"Olympus E-PL1", "Olympus E-M10", "OLYMPUS IMAGING CORP. E-M10"}))
        return to("Olympus M.14-42mmF3.5-5.6 L");
    // NX100 and NX1000 are both listed, since the digit rule stops the shorter name from standing
    // for the longer one. For the same reason the NX10 test further down does not catch them.
    if (namesAny(key, {"Samsung NX100", "Samsung NX1000", "Samsung NX2000"}))
        return to("Samsung 20-50mmF3.5-5.6");
    if (namesAny(key, {"Samsung NX20", "Samsung NX30", "Samsung NX200", "Samsung NX210", "Samsung NX300",
                       "Samsung EK-GN120"}))
        return to("Samsung 18-55mmF3.5-5.6");
    // This name has a single row, at 30 mm, so a search under it alone is not bracketed and that
    // row is used at any length. At 18 mm the result is a = -0.00596 with DistortionPoly3, a
    // focalLength of 30 and a nearest distance of 12.
    if (namesModel(key, QStringLiteral("Samsung NX10")))
        return to("Samsung 30mmF2");
    if (namesAny(key, {"Canon PowerShot S120", "Canon PowerShot S110", "Canon PowerShot S100"}))
        return to("Canon PowerShot S120");
    if (namesModel(key, QStringLiteral("Canon PowerShot G15")))
        return to("Canon PowerShot G16");
    // Must come before the "Pentax Q" test: that name ends in a letter, so it also matches "Pentax
    // Q10" and "Pentax Q7" and would send them to the single 8.5 mm row.
    if (namesAny(key, {"Pentax Q10", "Pentax Q7"}))
        return to("Pentax Q02 5-15mm F2.8-4.5");
    if (namesModel(key, QStringLiteral("Pentax Q")))
        return to("Pentax Q01 8.5mmF1.9");
    // A space follows the 3 in "Pentax K-3 II", so the digit rule does not tell that body from the
    // K-3; the second test does.
    if (namesModel(key, QStringLiteral("Pentax K-3")) && !namesModel(key, QStringLiteral("Pentax K-3 II"))) {
        lens = QStringLiteral("smc PENTAX-DA 18-135mm F3.5-5.6 ED AL");
        return false;
    }
    // Key and lens get the same text, so the lens name passed in cannot bring other rows into the
    // search, as it can after most of the branches above. A row is still considered once, since
    // isRowFor joins its two comparisons with "or".
    if (namesModel(key, QStringLiteral("Pentax MX-1"))) {
        lens = QStringLiteral("PENTAX 6.0-24mm F1.8-2.5");
        return to("PENTAX 6.0-24mm F1.8-2.5");
    }
    // No test fitted, so key and lens keep their text, and a body such as "Sony DSC-RX100" is
    // looked up under its own name.
    return false;
}

} // namespace

// Fills in the name and the focal length without searching a table. GetBuiltInDistortion reads
// just these two fields of a LensInfo, so the maker text and the -1 do not affect its result.
void GetLensInfo(const QString& lensName, LensInfo& lens, float focalLength)
{
    lens.maker = QStringLiteral("GetLensInfo - not initialized");
    lens.model = lensName;
    lens.focalLength = focalLength;
    lens.unused = -1;
}

// The return value tells which out parameter holds the answer: record for BuiltInCameraRecord,
// model for BuiltInLensModel, and the two point vectors, with type and focal length in model, for
// BuiltInPointsToFit. A matched row may have overwritten record or model even when the result is
// NoBuiltInDistortion or the other kind, so callers must go by the return value and not by changed
// contents.
BuiltInDistortionKind GetBuiltInDistortion(const LensInfo& lensInfo, const QString& cameraMaker,
                                           const QString& cameraModel, CameraDistortionRecord& record,
                                           LensDistortionModel& model,
                                           std::vector<std::pair<float, float>>& distortedPoints, float focalLength,
                                           std::vector<std::pair<float, float>>& correctedPoints)
{
    // The two-argument form of arg fills both places in one pass, so a "%2" inside the maker text
    // is not expanded. key and lens are local copies, which substitute may change.
    QString key = QStringLiteral("%1 %2").arg(cameraMaker, cameraModel);
    QString lens = lensInfo.model;
    float f = 0;
    // The explicit focal length goes before the one in lensInfo. Zero, a negative value or NaN
    // fails the > 0 test and falls back to lensInfo; when that fails too, f stays 0.
    if (focalLength > 0)
        f = focalLength;
    else if (lensInfo.focalLength > 0)
        f = lensInfo.focalLength;
    // Without a length no row can be chosen. An infinite value passes the tests above and is
    // stopped by isfinite; it would otherwise be infinitely far from every row. The out parameters
    // are left untouched.
    if (!(f > 0) || !std::isfinite(f))
        return NoBuiltInDistortion;
    // Any key that contains "Panasonic" ends here, whatever the lens, before substitute and the
    // table searches run.
    if (namesModel(key, QStringLiteral("Panasonic")))
        return NoBuiltInDistortion;
    // After a false return key may name a lens or a mount instead of the body, and the tests on
    // key further down see that new text.
    if (substitute(key, lens, f, model, distortedPoints, correctedPoints))
        return BuiltInPointsToFit;

    const std::vector<CameraRow>& cameras = cameraDistortionTable();
    // The whole table is read, since the rows of one name are not sorted: those of "Fujifilm
    // XF18-55mmF2.8-4" start with 18, 19.6, 55, 40.7 and 23.3.
    FocalSearch camera;
    for (size_t i = 0; i < cameras.size(); ++i)
        if (isRowFor(cameras[i].name, key, lens))
            camera.consider(int(i), cameras[i].record.focalLength, f);
    const bool cameraMatched = camera.nearest >= 0;
    if (cameraMatched) {
        // Stays as it is when f is not bracketed: a "Sony DSC-RX100" at 50 mm gets the 37.1 mm
        // row, and record.focalLength is then 37.1, not 50.
        record = cameras[size_t(camera.nearest)].record;
        if (camera.bracketed()) {
            const CameraDistortionRecord& low = cameras[size_t(camera.low)].record;
            // The fields not mixed below come from the low row: crop factor, width, height and
            // model. A "Canon PowerShot SX50" at 6 mm thus keeps the 4000 x 3000 of its 4.3 mm
            // row, although the 9 mm row has 4168 x 3062.
            record = low;
            // On a calibrated length the row is used unchanged, since the weights would be 1 and
            // 0.
            if (f != camera.lowFocal) {
                const CameraDistortionRecord& high = cameras[size_t(camera.high)].record;
                const float wl = camera.lowWeight(f), wh = camera.highWeight(f);
                // Reads the two table rows and writes record, so the order in which the fields are
                // mixed does not matter.
                const auto mix = [&](float CameraDistortionRecord::*field) {
                    record.*field = wl * low.*field + wh * high.*field;
                };
                record.focalLength = f;
                // These fields are mixed linearly. For a "Sony DSC-RX100" at 11.6 mm the rows at
                // 10.4 and 12.8 mm weigh 0.5 each: fx = 0.5 * 0.784254 + 0.5 * 0.949729, about
                // 0.86699, and kr1 = 0.5 * -0.24 + 0.5 * -0.11571 = -0.177855. A float field added
                // to CameraDistortionRecord keeps the low row's value unless it is listed here.
                for (auto field : {&CameraDistortionRecord::fx, &CameraDistortionRecord::fy,
                                   &CameraDistortionRecord::cx, &CameraDistortionRecord::cy,
                                   &CameraDistortionRecord::kr0, &CameraDistortionRecord::kr1,
                                   &CameraDistortionRecord::kr2, &CameraDistortionRecord::kr3,
                                   &CameraDistortionRecord::kt0, &CameraDistortionRecord::kt1,
                                   &CameraDistortionRecord::scale})
                    mix(field);
            }
        }
        // One rule for the Fujifilm focal scale, whether the record was
        // copied or interpolated, so it does not jump at a calibrated length.
        if (!namesModel(key, QStringLiteral("Fujifilm XQ1"))) {
            // The XF1 is tested before the plain maker name, which its key contains as well. fx is
            // overwritten from fy, so both are equal afterwards. A "Fujifilm X-T1" at 18 mm, whose
            // key is now that of the XF18-55mm, gets 1 * 0.70710677 for both.
            if (namesModel(key, QStringLiteral("Fujifilm XF1")))
                record.fx = record.fy = record.fy * 0.77f;
            else if (namesModel(key, QStringLiteral("Fujifilm")))
                record.fx = record.fy = record.fy * 0.70710677f;
        }
    }

    const bool samsungFocals = namesModel(key, QStringLiteral("Samsung WB2000"));
    const std::vector<LensRow>& lenses = lensModelTable();
    FocalSearch lensSearch;
    for (size_t i = 0; i < lenses.size(); ++i) {
        if (!isRowFor(lenses[i].name, key, lens))
            continue;
        const LensDistortionModel& row = lenses[i].model;
        // The "Samsung WB2000" rows are listed at 24 to 70 mm and are divided by their crop factor
        // before the comparison: 24 / 5.69 is about 4.218 and 28 / 5.69 about 4.921. For f = 4.5
        // the weights are about 0.599 and 0.401, so a is 0.599 * 0.025289 + 0.401 * 0, about
        // 0.0151.
        lensSearch.consider(int(i), samsungFocals ? row.focalLength / row.cropFactor : row.focalLength, f);
    }
    const bool lensMatched = lensSearch.nearest >= 0;
    if (lensMatched) {
        model = lenses[size_t(lensSearch.nearest)].model;
        if (lensSearch.bracketed()) {
            const LensDistortionModel& low = lenses[size_t(lensSearch.low)].model;
            // Model type and crop factor come from the low row, as a type cannot be mixed. The
            // "smc PENTAX-DA 18-135mm F3.5-5.6" rows use two types: at 30 mm the type is
            // DistortionPoly3 from the 24 mm row, although the 36 mm row has DistortionPTLens.
            model = low;
            if (f != lensSearch.lowFocal) {
                const LensDistortionModel& high = lenses[size_t(lensSearch.high)].model;
                const float wl = lensSearch.lowWeight(f), wh = lensSearch.highWeight(f);
                model.focalLength = f;
                // For a "Sony NEX-7" at 18.5 mm the rows at 18 and 19 mm weigh 0.5 each. The 19 mm
                // row is all zeros, so the coefficients are halved: a = 0.014485, b = -0.0446, c =
                // 0.017565.
                model.a = wl * low.a + wh * high.a;
                model.b = wl * low.b + wh * high.b;
                model.c = wl * low.c + wh * high.c;
            }
        }
    }

    // record is read only when a camera row matched; otherwise it still holds what the caller
    // passed. A "Canon PowerShot S120" at 15 mm takes model 1 from its 12 mm row and counts. From
    // 18 mm up its 18 mm row is used, whose model 0 turns the match into NoBuiltInDistortion.
    const auto cameraKind = [&] {
        return cameraMatched && record.model != 0 ? BuiltInCameraRecord : NoBuiltInDistortion;
    };
    // Called only after a lens row has matched, so model holds table data by then and not the
    // caller's.
    const auto lensKind = [&] {
        return model.model != LensProfileModel::None ? BuiltInLensModel : NoBuiltInDistortion;
    };
    // Without a lens row model has not been written, and the camera table decides alone, also when
    // it has no match either.
    if (!lensMatched)
        return cameraKind();
    // Both tables have rows for "Canon PowerShot G1 X Mark II". At 19.4 mm the camera row is 0
    // away and the lens row at 19.56 is 0.16 away, so the camera record is chosen; at 21 mm the
    // distances are 1.6 and 0.3, and the lens model is chosen. A tie goes to the lens model. The
    // table not chosen is no fallback: a nearer camera row with model 0 gives NoBuiltInDistortion
    // even though a lens row matched.
    if (cameraMatched && lensSearch.nearestDistance > camera.nearestDistance)
        return cameraKind();
    return lensKind();
}
