/*
 * Writes and reads the index records through QDataStream: a form byte, then the fields in a fixed
 * order. Nothing in a record names its fields, so each writer and its reader must list the same
 * ones in the same order. Reading goes through RecordReader, where a refusal turns the later reads
 * into no-ops; a reader can therefore chain all its fields and ask for the outcome once, at the
 * end.
 */
#include "LensIndexRow.h"

#include <QDataStream>

namespace {

// Raise this number whenever the fields or their order change, so that records of the old layout
// are refused instead of misread.
constexpr quint8 kForm = 1;

// The fewest bytes a stored string takes: its length.
constexpr qint64 kStringBytes = 4;

// Starts a record. The stream version fixes how Qt encodes strings and lists, so it must equal the
// one RecordReader sets.
QDataStream& writable(QDataStream& out)
{
    out.setVersion(QDataStream::Qt_5_15);
    out << kForm;
    return out;
}

// Reads one record field by field, keeping the first reason it stops.
class RecordReader
{
public:
    // Keeps a reference to bytes, so the array must outlive the reader.
    explicit RecordReader(const QByteArray& bytes)
        : bytes_(bytes)
        , in_(bytes)
    {
        in_.setVersion(QDataStream::Qt_5_15);
        if (bytes.isEmpty()) {
            refuse(QStringLiteral("no index record"));
            return;
        }
        quint8 form = 0;
        in_ >> form;
        if (form != kForm)
            refuse(QStringLiteral("index record of form %1, not %2").arg(form).arg(kForm));
    }

    template <typename T>
    RecordReader& operator>>(T& value)
    {
        if (why_.isEmpty()) {
            in_ >> value;
            checkStream();
        }
        return *this;
    }

    // Being no template, this overload and the one for QHash win over the general one, so
    // containers never reach QDataStream's own reading, which would not check their count.
    RecordReader& operator>>(QStringList& list)
    {
        list.clear();
        const quint32 count = entries(kStringBytes);
        if (!why_.isEmpty())
            return *this;
        list.reserve(int(count));
        for (quint32 i = 0; i < count && why_.isEmpty(); ++i) {
            QString text;
            *this >> text;
            list.append(text);
        }
        return *this;
    }

    RecordReader& operator>>(QHash<QString, QString>& names)
    {
        names.clear();
        const quint32 count = entries(2 * kStringBytes);
        if (!why_.isEmpty())
            return *this;
        names.reserve(int(count));
        for (quint32 i = 0; i < count && why_.isEmpty(); ++i) {
            QString key;
            QString value;
            *this >> key >> value;
            // A key that comes twice keeps its last value.
            names.insert(key, value);
        }
        return *this;
    }

    void refuse(const QString& why)
    {
        if (why_.isEmpty())
            why_ = why;
    }

    // Empty when the whole record was read and nothing is left.
    QString finish()
    {
        if (why_.isEmpty() && !in_.atEnd())
            refuse(QStringLiteral("%1 bytes after the index record").arg(in_.device()->bytesAvailable()));
        return why_;
    }

private:
    // A list's count, refused when even the smallest entries of that many
    // would not fit in the bytes left.
    quint32 entries(qint64 smallestEntry)
    {
        quint32 count = 0;
        *this >> count;
        if (!why_.isEmpty())
            return 0;
        // With 1000 bytes left, 300 strings are refused, as their lengths alone take 300 * 4 =
        // 1200 bytes.
        if (count > LensIndexRow::kMostEntries || qint64(count) * smallestEntry > in_.device()->bytesAvailable())
            refuse(QStringLiteral("a list of %1 entries in %2 bytes").arg(count).arg(bytes_.size()));
        return count;
    }

    void checkStream()
    {
        if (in_.status() == QDataStream::ReadPastEnd)
            refuse(QStringLiteral("index record cut short at %1 bytes").arg(bytes_.size()));
        else if (in_.status() != QDataStream::Ok)
            refuse(QStringLiteral("damaged index record"));
    }

    const QByteArray& bytes_;
    QDataStream in_;
    QString why_;
};

} // namespace

QByteArray LensIndexRow::ofLens(const XML::Lens& lens)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    writable(out) << qint32(lens.type) << lens.cropFactor << lens.focal.min << lens.focal.max
                         << lens.aperture.min << lens.aperture.max << lens.aspectRatio << lens.mounts << lens.maker
                         << lens.model << lens.modelForLang;
    return bytes;
}

QByteArray LensIndexRow::ofCamera(const XML::Camera& camera)
{
    QByteArray bytes;
    QDataStream out(&bytes, QIODevice::WriteOnly);
    writable(out) << camera.maker << camera.makerForLang << camera.model << camera.modelForLang;
    return bytes;
}

QString LensIndexRow::readLens(const QByteArray& bytes, XML::Lens& lens)
{
    RecordReader in(bytes);
    qint32 type = 0;
    in >> type >> lens.cropFactor >> lens.focal.min >> lens.focal.max >> lens.aperture.min >> lens.aperture.max >>
        lens.aspectRatio >> lens.mounts >> lens.maker >> lens.model >> lens.modelForLang;
    // The range is checked before the cast to the enum. If reading stopped earlier, refuse() keeps
    // that first reason. A refused lens may be partly filled, so use it only when the result is
    // empty.
    if (type < XML::LensUnknown || type > XML::LensFisheyeThoby)
        in.refuse(QStringLiteral("lens type %1").arg(type));
    lens.type = XML::LensType(type);
    return in.finish();
}

QString LensIndexRow::readCamera(const QByteArray& bytes, XML::Camera& camera)
{
    RecordReader in(bytes);
    in >> camera.maker >> camera.makerForLang >> camera.model >> camera.modelForLang;
    return in.finish();
}
