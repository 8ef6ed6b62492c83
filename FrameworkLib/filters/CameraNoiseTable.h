#pragma once

#include "CameraNoiseData.h"

#include <QString>

#include <vector>

// One row of the built-in camera noise table: the camera's sensor data and
// its fixed row number, by which callers may also select it.
struct CameraNoiseTableRow
{
    int row = 0;
    CameraNoiseData data;
};

// The built-in table of measured cameras, in search order. It holds only
// cameras whose sensor data are known in full; every other camera gets the
// default record, for which the noise model uses its reference pixel.
// Empty until the first lookup, built once (also when several threads make
// the first lookup together) and never changed.
std::vector<CameraNoiseTableRow> const& cameraNoiseTable();
void buildCameraNoiseTable();

// The row numbered index when the table holds one; otherwise the first row
// whose make and model equal the texts exactly (byte for byte, case
// included); otherwise the default record, with empty make and model.
CameraNoiseData findCameraNoiseData(char const* make, char const* model, int index);
// The same, with make and model taken as UTF-8, whatever the locale.
CameraNoiseData findCameraNoiseData(QString const& make, QString const& model, int index);

// A name reduced for loose comparison: lower case, without hyphens,
// underscores, spaces or round brackets ("DSC-RX10 III" gives dscrx10iii).
QString normalizedCameraName(QString const& name);
