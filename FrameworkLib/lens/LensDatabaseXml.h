#pragma once

#include <QHash>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <map>
#include <memory>
#include <vector>

class DataChecker;
class QXmlStreamReader;
class QXmlStreamWriter;

// The in-memory form of a lens database in the lensfun XML format: mounts,
// cameras and lens entries with their calibration tables. Each type reads and
// writes its own element; readers report every problem to a DataChecker and
// keep what they read.
namespace XML {

enum LensType {
    LensUnknown = 0,
    LensRectilinear = 1,
    LensFisheye = 2,
    LensPanoramic = 3,
    LensEquirectangular = 4,
    LensOrthographic = 5,
    LensStereographic = 6,
    LensEquisolid = 7,
    LensFisheyeThoby = 8,
};

enum CropMode { NoCrop = 0, CropRectangle = 1, CropCircle = 2 };

LensType lensTypeFromString(const QString& text);
QString lensTypeToString(LensType type);
CropMode cropModeFromString(const QString& text);
QString cropModeToString(CropMode mode);

struct Range
{
    double min = 0;
    double max = 0;
    double value = 0;
};

struct NoModel
{
};
struct Poly3Distortion
{
    double k1 = 0;
};
struct Poly5Distortion
{
    double k1 = 0;
    double k2 = 0;
};
struct PTLensDistortion
{
    double a = 0;
    double b = 0;
    double c = 0;
};
struct LinearTCA
{
    double kr = 1;
    double kb = 1;
};
struct Poly3TCA
{
    double br = 0;
    double cr = 0;
    double vr = 1;
    double bb = 0;
    double cb = 0;
    double vb = 1;
};
struct PAVignetting
{
    double k1 = 0;
    double k2 = 0;
    double k3 = 0;
};
struct Crop
{
    CropMode mode = NoCrop;
    double left = 0;
    double right = 0;
    double top = 0;
    double bottom = 0;
};

// Key of the vignetting tables, ordered by focal length, then aperture, then
// distance.
struct FocalApertureDistance
{
    double focal = 0;
    double aperture = 0;
    double distance = 0;
    bool operator<(const FocalApertureDistance& other) const;
};

struct DistortionModels
{
    std::map<double, NoModel> noneDistortionForFocal;
    std::map<double, Poly3Distortion> poly3DistortionForFocal;
    std::map<double, Poly5Distortion> poly5DistortionForFocal;
    std::map<double, PTLensDistortion> ptlensDistortionForFocal;
};

struct TCAModels
{
    std::map<double, NoModel> noneTCAForFocal;
    std::map<double, LinearTCA> linearTCAForFocal;
    std::map<double, Poly3TCA> poly3TCAForFocal;
};

struct VignettingModels
{
    std::map<FocalApertureDistance, NoModel> noneVignettingForFocalApertureDistance;
    std::map<FocalApertureDistance, PAVignetting> paVignettingForFocalApertureDistance;
};

struct Calibration
{
    DistortionModels distortionModels;
    TCAModels tcaModels;
    VignettingModels vignettingModels;
    std::map<double, Crop> cropModels;
    std::map<double, double> realFocalForFocal;

    void readXml(QXmlStreamReader& reader, DataChecker& checker);
    void writeXml(QXmlStreamWriter& writer) const;
};

struct Mount
{
    QString name;
    QHash<QString, QString> nameForLang;
    QStringList compats;

    void readXml(QXmlStreamReader& reader, DataChecker& checker);
    void writeXml(QXmlStreamWriter& writer) const;
};

struct Camera
{
    QString maker;
    QHash<QString, QString> makerForLang;
    QString model;
    QHash<QString, QString> modelForLang;
    QString variant;
    QString mount;
    double cropFactor = 1.0;

    void readXml(QXmlStreamReader& reader, DataChecker& checker);
    void writeXml(QXmlStreamWriter& writer) const;
};

struct Lens
{
    QString maker;
    QString model;
    QString cropFactorString;
    QHash<QString, QString> makerForLang;
    QHash<QString, QString> modelForLang;
    LensType type = LensUnknown;
    Range focal;
    Range aperture;
    QStringList mounts;
    double cropFactor = 0;
    QString aspectRatio;
    QPointF center;
    Calibration calibration;

    // "3:2" as 1.5; a text without ":" as its number; 0 when unreadable or
    // when the second part is 0.
    double aspectRatioAsReal() const;
    // The English names shown to users and used in search keys.
    QString displayMaker() const;
    QString displayModel() const;

    void readXml(QXmlStreamReader& reader, DataChecker& checker);
    void writeXml(QXmlStreamWriter& writer) const;
};

// One database file. It owns its entries, kept in file order.
struct LensDatabase
{
    int version = 0;
    std::vector<std::unique_ptr<Mount>> mounts;
    std::vector<std::unique_ptr<Camera>> cameras;
    std::vector<std::unique_ptr<Lens>> lensProfiles;

    void readXml(QXmlStreamReader& reader, DataChecker& checker);
    void writeXml(QXmlStreamWriter& writer) const;
};

// Fills the focal and aperture ranges of lens that are still 0, from the
// name (unless it names an adapter or converter) and from the calibration's
// keys; returns the resulting focal.min.
double completeRanges(const QString& name, const Calibration& calibration, Lens& lens);

} // namespace XML
