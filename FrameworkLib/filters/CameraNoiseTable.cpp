/*
 * Holds measured sensor values as a constant list and copies them, once and on first use, into a
 * shared table that the lookups search. A lookup tries the row number first, then the exact make
 * and model, and falls back to default data. Access goes through cameraNoiseTable(), which builds
 * before it returns; nothing here changes the table afterwards, so lookups need no lock.
 */
#include "CameraNoiseTable.h"

#include <QRegularExpression>

#include <cstring>
#include <iterator>
#include <mutex>

namespace
{
// The list below fills this by position. The floats follow one another, so a changed member order
// would still compile but mix up the values.
struct MeasuredCamera
{
    // The number callers look up, not the position in the list: the numbers have gaps, and row 20
    // is the third entry.
    int row;
    char const* make;
    char const* model;
    int xPixels, yPixels;
    float sensorWidth, sensorHeight, baseISO, baseDR, highISO, highDR, pixelDeadDim;
};

// Measured sensor data, one camera a line, in row order.
constexpr MeasuredCamera kMeasuredCameras[] = {
    {0, "Canon", "EOS 5D Mark IV", 6880, 4544, 36.0f, 24.0f, 100.0f, 13.39f, 3200.0f, 10.66f, 0.2f},
    {6, "Canon", "EOS RP", 6252, 4168, 24.0f, 35.9f, 50.0f, 11.9f, 3200.0f, 10.21f, 0.2f},
    {20, "Canon", "EOS M200", 6288, 4056, 22.3f, 14.9f, 100.0f, 12.85f, 3200.0f, 8.96f, 0.2f},
    {72, "Fujifilm", "FinePix X100", 4310, 2870, 23.6f, 15.8f, 200.0f, 12.38f, 1600.0f, 9.89f, 0.15f},
    {81, "Hasselblad", "X1D 50C", 8280, 6208, 43.8f, 32.9f, 100.0f, 14.83f, 3200.0f, 10.53f, 0.2f},
    {82, "Konica Minolta", "DYNAX 5D", 3016, 2008, 24.0f, 16.0f, 100.0f, 11.06f, 3200.0f, 6.49f, 0.2f},
    {84, "Leica", "M Typ 240", 5984, 4000, 36.0f, 24.0f, 200.0f, 13.13f, 3200.0f, 8.7f, 0.2f},
    {91, "Mamiya", "ZD Back", 5344, 4016, 48.0f, 36.0f, 50.0f, 11.67f, 400.0f, 6.83f, 0.2f},
    {92, "Nikon", "Z7", 8288, 5520, 35.9f, 23.9f, 32.0f, 14.57f, 3200.0f, 10.62f, 0.2f},
    {144, "Olympus", "OM-D E-M1 Mark II", 5240, 3912, 17.4f, 13.0f, 200.0f, 12.84f, 3200.0f, 10.26f, 0.2f},
    {175, "Panasonic", "DC-S1R", 8393, 5632, 36.0f, 24.0f, 50.0f, 14.05f, 3200.0f, 10.37f, 0.2f},
    {219, "Sony", "DSC-RX10III", 5496, 3672, 13.2f, 8.8f, 100.0f, 12.6f, 3200.0f, 8.39f, 0.2f},
    {221, "Pentax", "645Z", 8268, 6200, 43.8f, 32.8f, 100.0f, 14.73f, 3200.0f, 10.49f, 0.2f},
    {243, "Phase One", "IQ180", 10380, 7816, 53.7f, 40.4f, 100.0f, 13.56f, 3200.0f, 9.01f, 0.15f},
    {246, "Phase One", "P45+", 7246, 5444, 49.0f, 37.0f, 50.0f, 12.9f, 800.0f, 8.71f, 0.2f},
    {247, "Samsung", "NX500", 6496, 4336, 23.5f, 15.7f, 100.0f, 13.88f, 3200.0f, 10.37f, 0.15f},
    {263, "Sony", "ILCE-7RM4", 9600, 6376, 35.8f, 23.8f, 50.0f, 14.77f, 3200.0f, 10.69f, 0.1f},
    {326, "Fujifilm", "GFX 100", 11648, 8736, 44.0f, 33.0f, 100.0f, 13.5f, 3200.0f, 10.5f, 0.1f},
    {370, "Canon", "EOS M200", 6288, 4056, 22.3f, 14.9f, 200.0f, 11.85f, 3200.0f, 9.55f, 0.2f},
    {394, "Nikon", "D80", 3872, 2592, 23.6f, 15.6f, 200.0f, 11.75f, 3200.0f, 8.7f, 0.2f},
    {395, "Nikon", "D80", 3872, 2592, 23.6f, 15.6f, 200.0f, 11.75f, 3200.0f, 9.0f, 0.2f},
    {435, "Pentax", "Pentax Ricoh GR", 3936, 2608, 23.7f, 15.7f, 100.0f, 13.05f, 3200.0f, 9.35f, 0.2f},
    {436, "Phase One", "Pentax Ricoh GR", 3936, 2608, 23.7f, 15.7f, 100.0f, 13.05f, 3200.0f, 9.35f, 0.2f},
    {454, "Samsung", "NX3000", 5536, 3714, 23.5f, 15.7f, 100.0f, 12.29f, 3200.0f, 8.66f, 0.15f},
};

std::vector<CameraNoiseTableRow> table;
std::once_flag built;

void fillTable()
{
    table.reserve(std::size(kMeasuredCameras));
    for (MeasuredCamera const& m : kMeasuredCameras)
    {
        CameraNoiseTableRow r;
        r.row = m.row;
        CameraNoiseData::copyName(r.data.make, m.make);
        CameraNoiseData::copyName(r.data.model, m.model);
        r.data.xPixels = m.xPixels;
        r.data.yPixels = m.yPixels;
        r.data.sensorWidth = m.sensorWidth;
        r.data.sensorHeight = m.sensorHeight;
        r.data.baseISO = m.baseISO;
        r.data.baseDR = m.baseDR;
        r.data.highISO = m.highISO;
        r.data.highDR = m.highDR;
        r.data.pixelDeadDim = m.pixelDeadDim;
        table.push_back(r);
    }
}
} // namespace

void buildCameraNoiseTable()
{
    // Threads that arrive during the first build wait here until the table is complete.
    std::call_once(built, fillTable);
}

std::vector<CameraNoiseTableRow> const& cameraNoiseTable()
{
    buildCameraNoiseTable();
    return table;
}

CameraNoiseData findCameraNoiseData(char const* make, char const* model, int index)
{
    auto const& rows = cameraNoiseTable();
    // The row number wins over the names, even if they disagree with it: 370 yields the second
    // "EOS M200" entry, with a base ISO of 200.
    for (auto const& r : rows)
        if (r.row == index)
            return r.data;
    // Names must match byte for byte, including case, and the first match wins: "Canon", "EOS
    // M200" gives row 20 with base ISO 100, so row 370 is reached only by its number.
    if (make && model)
        for (auto const& r : rows)
            if (std::strcmp(r.data.make, make) == 0 && std::strcmp(r.data.model, model) == 0)
                return r.data;
    // Empty make and model tell the caller that nothing matched; the other members hold their
    // defaults, with pixel counts of 0.
    return CameraNoiseData();
}

CameraNoiseData findCameraNoiseData(QString const& make, QString const& model, int index)
{
    // The temporary byte arrays live until the call returns, and the result is a copy that keeps
    // no pointer into them.
    return findCameraNoiseData(make.toUtf8().constData(), model.toUtf8().constData(), index);
}

QString normalizedCameraName(QString const& name)
{
    // The leading hyphen in the brackets is a literal one. "OM-D E-M1 Mark II" becomes
    // "omdem1markii", while the plus sign of "P45+" stays. The lookups above compare names without
    // this step.
    QRegularExpression const separators(QStringLiteral("[-_ ()]+"));
    return name.toLower().remove(separators);
}
