#include "CameraLensHelpers.h"

#include "CreateLibRawProcessor.h"
#include "ExifEasyAccess.h"
#include "FileTypes.h"
#include "MetadataLookup.h"

#include <QFile>
#include <QRegularExpression>
#include <QStringList>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <libraw/libraw.h>

#include <cmath>
#include <cstring>

namespace {

const QStringList& makerTable()
{
    // The order is the matching priority: "KONICA MINOLTA" is a Minolta.
    static const QStringList table = {
        QStringLiteral("AgfaPhoto"), QStringLiteral("Canon"),   QStringLiteral("Casio"),
        QStringLiteral("Epson"),     QStringLiteral("Fujifilm"), QStringLiteral("Mamiya"),
        QStringLiteral("Minolta"),   QStringLiteral("Motorola"), QStringLiteral("Kodak"),
        QStringLiteral("Konica"),    QStringLiteral("Leica"),    QStringLiteral("Nikon"),
        QStringLiteral("Nokia"),     QStringLiteral("Olympus"),  QStringLiteral("Pentax"),
        QStringLiteral("Phase One"), QStringLiteral("Ricoh"),    QStringLiteral("Samsung"),
        QStringLiteral("Sigma"),     QStringLiteral("Sinar"),    QStringLiteral("Sony"),
        QStringLiteral("Leaf"),
    };
    return table;
}

const QStringList& leafBackTable()
{
    // "Aptus 75S" before "Aptus 75", so the longer name wins.
    static const QStringList table = {
        QStringLiteral("Aptus 22"), QStringLiteral("Aptus 54S"), QStringLiteral("Aptus 65"),
        QStringLiteral("Aptus 75S"), QStringLiteral("Aptus 75"), QStringLiteral("CMost"),
        QStringLiteral("Valeo 6"),  QStringLiteral("Valeo 11"),  QStringLiteral("Valeo 17"),
        QStringLiteral("Valeo 22"),
    };
    return table;
}

QString firstContained(const QStringList& table, const QString& text)
{
    for (const QString& name : table) {
        if (text.contains(name, Qt::CaseInsensitive))
            return name;
    }
    return text;
}

// The trimmed text of the first key of xmp present with a value.
QString firstXmpText(const Exiv2::XmpData& xmp, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        if (const Exiv2::Xmpdatum* datum = presentXmp(xmp, key))
            return datumText(*datum).trimmed();
    }
    return QString();
}

template <size_t N>
QString fixedText(const char (&text)[N])
{
    return QString::fromLocal8Bit(text, int(strnlen(text, N)));
}

// The maker and model the raw decoder identifies; false when it cannot open the file.
bool rawDecoderCamera(const QString& path, QString& make, QString& model)
{
    try {
        std::shared_ptr<LibRaw> raw = createLibRawProcessor();
        if (raw->open_file(QFile::encodeName(path).constData()) != LIBRAW_SUCCESS)
            return false;
        make = fixedText(raw->imgdata.idata.make);
        model = fixedText(raw->imgdata.idata.model);
        return true;
    } catch (...) {
        return false;
    }
}

} // namespace

QString normalizedMakerName(const QString& text)
{
    return firstContained(makerTable(), text);
}

QString normalizedLeafModelName(const QString& text)
{
    return firstContained(leafBackTable(), text);
}

QString readCameraMaker(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif)
{
    QString make;
    if (!exif.empty()) {
        const auto it = ExifEasyAccess::make(exif);
        if (it != exif.end() && it->size() != 0)
            make = normalizedMakerName(datumText(*it).trimmed());
    }
    if (make.isEmpty()) {
        const QString text = firstXmpText(xmp, {"Xmp.tiff.Make", "Xmp.video.Make"});
        if (!text.isEmpty())
            make = normalizedMakerName(text);
    }
    return make;
}

QPair<QString, QString> readCameraMakeAndModel(const Exiv2::XmpData& xmp, const Exiv2::ExifData& exif,
                                               const QString& imagePath)
{
    QString make = readCameraMaker(xmp, exif);
    QString model;
    if (!exif.empty()) {
        const auto it = ExifEasyAccess::model(exif);
        if (it != exif.end() && it->size() != 0) {
            model = datumText(*it).trimmed();
            if (!make.isEmpty())
                model.remove(make, Qt::CaseInsensitive);
            model = normalizedLeafModelName(model.trimmed());
        }
    }
    // Some Sony bodies write a placeholder instead of their name.
    if (make.contains(QLatin1String("Sony"), Qt::CaseInsensitive)
        && model.contains(QLatin1String("MODEL-NAME"), Qt::CaseInsensitive))
        model.clear();
    if (model.isEmpty()) {
        const QString text = firstXmpText(xmp, {"Xmp.tiff.Model", "Xmp.video.Model"});
        if (!text.isEmpty())
            model = normalizedLeafModelName(text);
    }
    if (make.isEmpty() || model.isEmpty()) {
        const int type = fileTypeForPath(imagePath);
        QString rawMake;
        QString rawModel;
        if ((type == 1 || type == 2 || type == 7) && rawDecoderCamera(imagePath, rawMake, rawModel)) {
            make = rawMake;
            model = rawModel;
        }
    }
    return qMakePair(make, model);
}

float lensSpecificationValue(const QRegularExpressionMatch& match, int i)
{
    const int numerator = match.captured(2 * i + 1).toInt();
    const int denominator = match.captured(2 * i + 2).toInt();
    if (denominator == 0)
        return 0.0f;
    return float(numerator) / float(denominator);
}

QString lensNameFromSpecification(const QString& text)
{
    static const QString rational = QStringLiteral("(\\d+)/(\\d+)");
    static const QRegularExpression pattern(rational + "\\s+" + rational + "\\s+" + rational + "\\s+" + rational);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return text;
    const float minFocal = lensSpecificationValue(match, 0);
    const float maxFocal = lensSpecificationValue(match, 1);
    const float minF = lensSpecificationValue(match, 2);
    const float maxF = lensSpecificationValue(match, 3);
    QString name;
    if (minFocal > 0)
        name = QStringLiteral("%1").arg(double(minFocal));
    if (maxFocal > 0 && std::fabs(maxFocal - minFocal) > 1e-6f)
        name += QStringLiteral("-%1").arg(double(maxFocal));
    if (!name.isEmpty())
        name += QLatin1String("mm");
    if (minF > 0)
        name += QStringLiteral(" f/%1").arg(double(minF));
    if (maxF > 0 && std::fabs(maxF - minF) > 1e-6f)
        name += QStringLiteral("-%1").arg(double(maxF));
    return name;
}

int validOrientation(long long o)
{
    return o >= 1 && o <= 8 ? int(o) : 0;
}

bool isQuarterTurnOrientation(int o)
{
    return o >= 5 && o <= 8;
}

QSize sizeInFileOrientation(const QSize& size, int o)
{
    return isQuarterTurnOrientation(o) ? size.transposed() : size;
}
