#include "FactoryCameraProfiles.h"

#include "DngCameraProfile.h"

#include <libraw/libraw.h>

#include <QByteArray>

#include <cstring>
#include <memory>
#include <strings.h>

namespace {

// EXIF light-source code of the matrices the library holds.
constexpr int kIlluminantD65 = 21;

// The maker index whose name is the longest match of make, or -1. With
// wholeName the make is the whole name; otherwise a name followed by a blank
// starts it, and nameLength is the matched length.
int makerIndexFor(const char* make, bool wholeName, size_t& nameLength)
{
    int best = -1;
    nameLength = 0;
    for (unsigned index = 0; index < LIBRAW_CAMERAMAKER_TheLastOne; ++index) {
        const char* name = LibRaw::cameramakeridx2maker(index);
        if (!name || !*name)
            continue;
        const size_t length = std::strlen(name);
        if (length <= nameLength || strncasecmp(make, name, length) != 0)
            continue;
        if (wholeName ? make[length] != '\0' : make[length] != ' ')
            continue;
        best = int(index);
        nameLength = length;
    }
    return best;
}

// The library's XYZ-to-camera matrix of a camera, rows of a 3- or 4-colour
// sensor; false when it has none.
bool colorMatrixOf(LibRaw& raw, int makerIndex, const char* model, DngMatrix& matrix)
{
    libraw_colordata_t& color = raw.imgdata.color;
    std::memset(color.cam_xyz, 0, sizeof(color.cam_xyz));
    // The lookup only answers for a sensor of one to four colours.
    raw.imgdata.idata.colors = 3;
    raw.adobe_coeff(unsigned(makerIndex), model, 0);
    if (color.cam_xyz[0][0] == 0.0f)
        return false;
    const bool fourColors = color.cam_xyz[3][0] != 0.0f || color.cam_xyz[3][1] != 0.0f || color.cam_xyz[3][2] != 0.0f;
    const int rows = fourColors ? 4 : 3;
    matrix = DngMatrix(rows, 3);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < 3; ++c)
            matrix(r, c) = double(color.cam_xyz[r][c]);
    return true;
}

CameraProfilePtr makeProfile(const QString& make, const QString& model, const DngMatrix& matrix)
{
    auto data = std::make_unique<CameraProfileData>();
    data->supported = true;
    data->cameraIdentities.push_back({make, model});
    data->dngCameraProfile.uniqueCameraModel = make + QLatin1Char(' ') + model;
    data->dngCameraProfile.profileName = FactoryCameraProfiles::profileName();
    data->processingParameters.colorChannels = matrix.rows();
    auto dcp = std::make_unique<DngCameraProfile>();
    dcp->calibrationIlluminant1 = kIlluminantD65;
    dcp->colorMatrix1 = matrix;
    return std::make_shared<CameraProfile>(std::move(data), std::move(dcp));
}

} // namespace

QString FactoryCameraProfiles::profileName()
{
    return QStringLiteral("Lumivane Standard");
}

std::vector<CameraProfilePtr> FactoryCameraProfiles::generateAll()
{
    std::vector<CameraProfilePtr> profiles;
    const char** cameras = LibRaw::cameraList();
    const int count = LibRaw::cameraCount();
    if (!cameras)
        return profiles;
    auto raw = std::make_unique<LibRaw>(0);
    profiles.reserve(size_t(count));
    for (int i = 0; i < count && cameras[i]; ++i) {
        size_t makeLength = 0;
        const int maker = makerIndexFor(cameras[i], false, makeLength);
        if (maker < 0)
            continue;
        const char* model = cameras[i] + makeLength + 1;
        DngMatrix matrix;
        if (!colorMatrixOf(*raw, maker, model, matrix))
            continue;
        profiles.push_back(makeProfile(QString::fromUtf8(cameras[i], int(makeLength)), QString::fromUtf8(model),
                                       matrix));
    }
    return profiles;
}

CameraProfilePtr FactoryCameraProfiles::generate(const QString& make, const QString& model)
{
    const QByteArray makeBytes = make.toUtf8();
    const QByteArray modelBytes = model.toUtf8();
    size_t makeLength = 0;
    const int maker = makerIndexFor(makeBytes.constData(), true, makeLength);
    if (maker < 0 || modelBytes.isEmpty())
        return nullptr;
    auto raw = std::make_unique<LibRaw>(0);
    DngMatrix matrix;
    if (!colorMatrixOf(*raw, maker, modelBytes.constData(), matrix))
        return nullptr;
    return makeProfile(make, model, matrix);
}
