/*
 * Turns a folder of DCP camera profiles into the program's own base profiles.
 * generateBaseCameraProfiles drives the other functions: it lists the sources, parses each one,
 * copies illuminants, matrices and camera model into a freshly made base profile, and saves that
 * under a name built from the camera model. Whatever is not copied keeps the value
 * makeBaseCameraProfile gave it, so those defaults end up in the written files. A source that
 * fails at one step is passed over and the loop goes on.
 */
#include "BaseCameraProfiles.h"

#include <QDir>
#include <QFile>

#include <vector>

#include "CheckedSaveFile.h"
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "LogToConsole.h"
#include "RawImageIO.h"

namespace {

const char kProfileName[] = "Lumivane";
const char kCopyright[] = "Copyright Lumivane. Base profile, free to embed.";
constexpr int kStandardLightA = 17;
constexpr int kD65 = 21;
// Camera profile files are small; anything larger is not one.
constexpr qint64 kMaxProfileBytes = 64 << 20;

DngMatrix identity3()
{
    return DngMatrix(3, 3, {1, 0, 0, 0, 1, 0, 0, 0, 1});
}

}  // namespace

std::shared_ptr<DngCameraProfile> makeBaseCameraProfile()
{
    auto profile = std::make_shared<DngCameraProfile>();
    profile->copyright = kCopyright;
    profile->embedPolicy = DngCameraProfile::kEmbedWithoutRestrictions;
    profile->calibrationSignature = RawImageIO::kCalibrationSignature;
    profile->name = kProfileName;
    profile->forwardMatrix1 = identity3();
    profile->forwardMatrix2 = identity3();
    profile->colorMatrix1 = identity3();
    profile->colorMatrix2 = identity3();
    profile->reductionMatrix1 = identity3();
    profile->reductionMatrix2 = identity3();
    profile->calibrationIlluminant1 = kStandardLightA;
    profile->calibrationIlluminant2 = kD65;
    profile->defaultBlackRender = 0;
    profile->baselineExposureOffset = 0.0;
    return profile;
}

std::shared_ptr<DngCameraProfile> readCameraProfileFile(const QString& path)
{
    QFile file(path);
    // The size is tested before readAll, so an oversized file is refused without being loaded;
    // exactly 64 << 20 = 67108864 bytes still passes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxProfileBytes)
        return nullptr;
    QByteArray const data = file.readAll();
    std::vector<uint8_t> const bytes(data.begin(), data.end());
    auto profile = std::make_shared<DngCameraProfile>();
    // The profile is handed out only after a successful parse; on failure it is freed here with
    // its shared pointer.
    if (!DcpFile::parse(bytes, *profile))
        return nullptr;
    return profile;
}

bool writeCameraProfileFile(const QString& path, const DngCameraProfile& profile)
{
    std::vector<uint8_t> const bytes = DcpFile::encode(profile);
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    // A short count and an error value both differ from the full size, so either one cancels the
    // file and commit is not reached.
    if (file.write(reinterpret_cast<const char*>(bytes.data()), qint64(bytes.size())) != qint64(bytes.size()))
    {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

QString baseProfileFileName(const QString& cameraModel, const QString& profileName)
{
    QString safe;
    for (QChar c : cameraModel)
        if (c != '/' && c != '\\' && c != '*' && c.category() != QChar::Other_Control)
            safe.append(c);
    while (safe.startsWith('.'))
        safe.remove(0, 1);
    safe = safe.trimmed();
    // A model made up of dropped characters or blanks, such as "//", ends here. The empty result
    // tells generateBaseCameraProfiles to skip the source.
    if (safe.isEmpty())
        return QString();
    // Both values go in with one arg call, so a "%2" inside the model stays plain text instead of
    // being replaced by the profile name.
    return QStringLiteral("%1 %2.dcp").arg(safe, profileName);
}

int generateBaseCameraProfiles(const QString& sourceFolder, const QString& outputFolder)
{
    QDir const source(sourceFolder);
    QDir const output(outputFolder);
    int written = 0;
    // QDir matches name filters without regard to case unless told otherwise, so "X.DCP" is listed
    // too. When two sources carry the same camera model, the one later in this order is written
    // last.
    QStringList const names =
        source.entryList({QStringLiteral("*.dcp")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    for (const QString& name : names)
    {
        std::shared_ptr<DngCameraProfile> const from = readCameraProfileFile(source.filePath(name));
        if (!from)
        {
            LogToConsole(QStringLiteral("generateBaseCameraProfiles: %1 is not a camera profile").arg(name));
            continue;
        }
        std::shared_ptr<DngCameraProfile> const base = makeBaseCameraProfile();
        base->calibrationIlluminant1 = from->calibrationIlluminant1;
        base->calibrationIlluminant2 = from->calibrationIlluminant2;
        base->forwardMatrix1 = from->forwardMatrix1;
        base->forwardMatrix2 = from->forwardMatrix2;
        base->colorMatrix1 = from->colorMatrix1;
        base->colorMatrix2 = from->colorMatrix2;
        base->uniqueCameraModel = from->uniqueCameraModel;
        QString const fileName = baseProfileFileName(QString::fromStdString(base->uniqueCameraModel),
                                                     QString::fromStdString(base->name));
        if (fileName.isEmpty())
            continue;
        if (writeCameraProfileFile(output.filePath(fileName), *base))
            ++written;
    }
    return written;
}
