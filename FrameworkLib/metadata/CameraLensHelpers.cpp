/*
 * Turns the camera and lens texts of a file's metadata into the names the catalog uses. Maker and
 * model come from Exif first, then XMP, and for some file types from the raw decoder when one is
 * still empty; the texts from Exif and XMP pass through two ordered name tables. The maker is
 * settled before the model, because its name is cut out of the Exif model text. Lens names are
 * built from four printed rationals. The table lookup and the lens name each remember their last
 * answer per thread, so they need no locks.
 */
#include "CameraLensHelpers.h"

#include "CreateLibRawProcessor.h"
#include "RawImageIO.h"
#include "ExifEasyAccess.h"
#include "FileTypes.h"
#include "MetadataLookup.h"

#include <QFile>
#include <QStringList>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <exiv2/exiv2.hpp>
#pragma GCC diagnostic pop

#include <libraw/libraw.h>

#include <cmath>
#include <cstring>

namespace {

// Callers share one list for the life of the process, and firstContained tells the tables apart by
// its address.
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

// Gives the first table name found anywhere in text, or text itself when there is none, so an
// unknown maker or model keeps its own spelling and an empty text stays empty.
QString firstContained(const QStringList& table, const QString& text)
{
    // A folder's files name the same camera over and over: each thread
    // keeps its last answer for each table, which never changes.
    struct Last
    {
        const QStringList* table = nullptr;
        QString text;
        QString answer;
    };
    thread_local Last last[2];
    // Each table has its own slot, so makers and models looked up in turn for file after file do
    // not push each other out. A slot not yet used has a null table and cannot match.
    Last& kept = last[&table == &makerTable() ? 0 : 1];
    if (kept.table == &table && kept.text == text)
        return kept.answer;
    QString answer = text;
    for (const QString& name : table) {
        if (text.contains(name, Qt::CaseInsensitive)) {
            answer = name;
            break;
        }
    }
    kept.table = &table;
    kept.text = text;
    kept.answer = answer;
    return answer;
}

// The trimmed text of the first key of xmp present with a value.
QString firstXmpText(const Exiv2::XmpData& xmp, std::initializer_list<const char*> keys)
{
    for (const char* key : keys) {
        // The first key present ends the search, even when its text is blank after trimming.
        if (const Exiv2::Xmpdatum* datum = presentXmp(xmp, key))
            return datumText(*datum).trimmed();
    }
    return QString();
}

template <size_t N>
QString fixedText(const char (&text)[N])
{
    // A field filled to its last character has no terminating zero, so the length is bounded by
    // the array.
    return QString::fromLocal8Bit(text, int(strnlen(text, N)));
}

// The maker and model the raw decoder identifies; false when it cannot open the file.
bool rawDecoderCamera(const QString& path, QString& make, QString& model)
{
    try {
        std::shared_ptr<LibRaw> raw = createLibRawProcessor();
        if (RawImageIO::OpenFile(path, *raw) != LIBRAW_SUCCESS)
            return false;
        make = fixedText(raw->imgdata.idata.make);
        model = fixedText(raw->imgdata.idata.model);
        return true;
    } catch (...) {
        // Any exception from the decoder counts as "no camera found"; the caller then keeps what
        // the metadata gave.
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
    // Also reached when the Exif maker holds only spaces, since that trims to an empty text.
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
            // With maker "Nikon", the model "NIKON D700" becomes " D700", and the trimming below
            // leaves "D700".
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
    // The decoder has to open the image file, so it is asked only when a name is missing. Its
    // answers go into separate variables: a failed attempt leaves the names found so far, and a
    // successful one replaces both, so that maker and model come from the same source.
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

namespace {

// QChar::isDigit would also accept the digits of other scripts.
bool isAsciiDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

bool isAsciiSpace(QChar c)
{
    // The range from tab to carriage return also takes in line feed, vertical tab and form feed.
    return c == QLatin1Char(' ') || (c >= QLatin1Char('\t') && c <= QLatin1Char('\r'));
}

// Digits from `at`; their int value, or 0 beyond int range.
bool readDigits(const QString& text, int& at, int& value)
{
    const int start = at;
    while (at < text.size() && isAsciiDigit(text.at(at)))
        ++at;
    if (at == start)
        return false;
    bool ok = false;
    // A number too large for int still counts as read, with value 0, and `at` stands behind its
    // digits, so parsing goes on and the name leaves that number out.
    value = text.midRef(start, at - start).toInt(&ok);
    if (!ok)
        value = 0;
    return true;
}

// Four rationals "n/d" apart by white space, starting at `at`.
bool readFourRationals(const QString& text, int at, float (&values)[4])
{
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            const int gap = at;
            while (at < text.size() && isAsciiSpace(text.at(at)))
                ++at;
            // At least one white space character must separate two rationals.
            if (at == gap)
                return false;
        }
        int numerator = 0;
        int denominator = 0;
        if (!readDigits(text, at, numerator) || at >= text.size() || text.at(at) != QLatin1Char('/'))
            return false;
        ++at;
        if (!readDigits(text, at, denominator))
            return false;
        // A zero denominator, as in "0/0" for an unknown aperture, gives 0, which the name builder
        // takes as not known.
        values[i] = denominator == 0 ? 0.0f : float(numerator) / float(denominator);
    }
    return true;
}

} // namespace

namespace {

// "24/1 70/1 28/10 28/10" gives "24-70mm f/2.8": the two focal lengths differ and make a range,
// the two apertures are equal and appear once. Four zeros give an empty name, not the text.
QString nameFromSpecification(const QString& text)
{
    // The four rationals may stand anywhere in the text: the first place they
    // start wins. Exiv2 prints them plainly, so this is a short walk.
    float values[4] = {};
    bool found = false;
    for (int at = 0; at < text.size() && !found; ++at) {
        // Tries only the start of a run of digits; otherwise "124/1" could be read as "24/1" after
        // a failed first try.
        if (isAsciiDigit(text.at(at)) && (at == 0 || !isAsciiDigit(text.at(at - 1))))
            found = readFourRationals(text, at, values);
    }
    if (!found)
        return text;
    const float minFocal = values[0];
    const float maxFocal = values[1];
    const float minF = values[2];
    const float maxF = values[3];
    QString name;
    if (minFocal > 0)
        name = QString::number(double(minFocal));
    // A fixed focal length has both values equal: "50/1 50/1 14/10 14/10" gives "50mm f/1.4".
    if (maxFocal > 0 && std::fabs(maxFocal - minFocal) > 1e-6f)
        name += QLatin1Char('-') + QString::number(double(maxFocal));
    if (!name.isEmpty())
        name += QLatin1String("mm");
    if (minF > 0)
        name += QLatin1String(" f/") + QString::number(double(minF));
    if (maxF > 0 && std::fabs(maxF - minF) > 1e-6f)
        name += QLatin1Char('-') + QString::number(double(maxF));
    return name;
}

} // namespace

QString lensNameFromSpecification(const QString& text)
{
    // A folder's files were mostly taken with one lens: each thread keeps
    // its last name, as printing the numbers costs more than the walk.
    struct Last
    {
        bool set = false;
        QString text;
        QString name;
    };
    thread_local Last last;
    if (!last.set || last.text != text) {
        last.name = nameFromSpecification(text);
        last.text = text;
        last.set = true;
    }
    return last.name;
}

// Takes a wide integer so that the range is checked before narrowing; 4294967297 would become 1 in
// a 32-bit int.
int validOrientation(long long o)
{
    return o >= 1 && o <= 8 ? int(o) : 0;
}

bool isQuarterTurnOrientation(int o)
{
    return o >= 5 && o <= 8;
}

// With orientation 6, 6000 x 4000 becomes 4000 x 6000. Applying it twice restores the size, so it
// converts in both directions; code 0 changes nothing.
QSize sizeInFileOrientation(const QSize& size, int o)
{
    return isQuarterTurnOrientation(o) ? size.transposed() : size;
}
