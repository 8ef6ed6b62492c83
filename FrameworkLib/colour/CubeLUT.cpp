/*
 * Holds a 1D or 3D colour lookup table and moves it between ".cube" text, a binary form and
 * memory. The values lie in one flat array of RGB triples, with red running fastest in a 3D table.
 * Both readers leave their outcome in state, and the writers refuse a table whose state is not OK
 * or whose domain is not ascending. loadNamedLut ties these together: it asks a shared cache, then
 * tries the binary file and then the text file. A mutex guards the cache and is released while
 * files are read.
 */
#include "CubeLUT.h"

#include "CheckedSaveFile.h"
#include "OwnFile.h"
#include "ProductFolders.h"

#include <QDataStream>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QMutexLocker>

#include <algorithm>
#include <charconv>
#include <cstdarg>
#include <cstdio>
#include <cmath>
#include <iostream>
#include <locale>
#include <sstream>

CubeLUT::CubeLUT(int dims, unsigned n, float minR, float minG, float minB, float maxR, float maxG, float maxB)
{
    setDomainMin(minR, minG, minB);
    setDomainMax(maxR, maxG, maxB);
    allocateTable(dims, n);
}

// Gives a table of zeros and sets state to OK. Dimensions other than 1 and 3 leave the table
// empty.
bool CubeLUT::allocateTable(int dims, unsigned n)
{
    dimensions = dims;
    lutSize = n;
    // Swapping with an empty vector frees the old memory, which clear() would keep.
    std::vector<float>().swap(table);
    // The size_t factor comes first, so the whole product is worked out in size_t. A 3D table of
    // size 33 takes 3 * 33^3 = 107811 floats.
    if (dims == 1)
        table.resize(size_t(3) * n);
    else if (dims == 3)
        table.resize(size_t(3) * n * n * n);
    state = OK;
    return true;
}

void CubeLUT::setDomainMin(float r, float g, float b)
{
    domainMin[0] = r;
    domainMin[1] = g;
    domainMin[2] = b;
}

void CubeLUT::setDomainMax(float r, float g, float b)
{
    domainMax[0] = r;
    domainMax[1] = g;
    domainMax[2] = b;
}

// 0 tells a caller that there is no usable table, be it through a failed read or odd dimensions.
int CubeLUT::dimensionCount() const
{
    if (state != OK)
        return 0;
    return (dimensions == 1 || dimensions == 3) ? dimensions : 0;
}

// The same upper limits as sizeAllowed(), which the readers apply; keep the two in step.
unsigned CubeLUT::maxSize() const
{
    if (dimensions == 3)
        return 256;
    if (dimensions == 1)
        return 65536;
    return 0;
}

// Anything but 1 counts as 3. The table is not resized, and setSize() reads the result, so this
// has to be called first.
bool CubeLUT::setDimensions(int d)
{
    dimensions = d == 1 ? 1 : 3;
    return true;
}

bool CubeLUT::setSize(unsigned n)
{
    lutSize = dimensions == 1 ? n : 256;
    return true;
}

bool CubeLUT::hasValidDomain() const
{
    // Written as a negated "less than" so that a NaN bound fails, as equal bounds do.
    for (int c = 0; c < 3; ++c)
        if (!(domainMin[c] < domainMax[c]))
            return false;
    return true;
}

// A text of fewer than two bytes is refused and the old title stays.
bool CubeLUT::setTitle(QByteArray const& text)
{
    if (text.size() < 2)
        return false;
    title = text;
    return true;
}

// Compares the values exactly, without a tolerance; title, comments and domain do not count.
bool CubeLUT::operator==(CubeLUT const& other) const
{
    if (dimensions != other.dimensions || lutSize != other.lutSize)
        return false;
    // Two empty tables are not equal, so a LUT without values does not even equal itself.
    if (table.empty() || table.size() != other.table.size())
        return false;
    for (size_t i = 0; i < table.size(); ++i)
        if (!(table[i] == other.table[i]))
            return false;
    return true;
}

int CubeLUT::colorSpaceFromComments() const
{
    static const struct
    {
        const char* marker;
        int code;
    } markers[] = {
        {"Created by: Adobe Vudivoder Export Color Lookup Plugin", ColorManager::kAdobeRGB},
        {"COLOR_SPACE AdobeRGB", ColorManager::kAdobeRGB},
        {"COLOR_SPACE sRGB", ColorManager::kSRGB},
        {"COLOR_SPACE WideGamutRGB", ColorManager::kWideGamutRGB},
        {"COLOR_SPACE ProPhotoRGB", ColorManager::kProPhotoRGB},
    };
    // The first matching comment line in file order decides. The "#COLOR_SPACE ..." lines that
    // exportCubeFile() writes are found here, because a marker may stand anywhere in the line.
    for (QByteArray const& line : comments)
        for (auto const& m : markers)
            if (line.contains(m.marker))
                return m.code;
    // Files that name no space are taken as sRGB.
    return ColorManager::kSRGB;
}

namespace
{
bool sizeAllowed(int dimensions, unsigned n)
{
    if (dimensions == 3)
        return n >= 2 && n <= 256;
    if (dimensions == 1)
        return n >= 2 && n <= 65536;
    return false;
}

// Counts RGB entries, not floats: a 3D table of size 33 has 35937. Any dimension but 3 is counted
// as 1D, so callers check it beforehand.
size_t entryCountFor(int dimensions, unsigned n)
{
    return dimensions == 3 ? size_t(n) * n * n : size_t(n);
}

// CR counts as blank, so the CR left at the end of each line of a CR LF file does no harm to the
// parsing.
bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
}

// Reads the next float after blanks, as a formatted stream read would: an
// optional sign, digits with a point, an optional exponent. Infinities, NaNs
// and values outside the float range do not count as numbers.
bool readFloat(const char*& at, const char* end, float& value)
{
    while (at < end && isBlank(*at))
        ++at;
    // std::from_chars does not accept a leading plus sign, so it is skipped by hand.
    if (at < end && *at == '+')
        ++at;
    const char* start = at;
    // std::from_chars would accept "nan" and "inf"; words starting with these letters are turned
    // away first, and the next test does the same after a minus sign.
    if (start < end && (*start == 'n' || *start == 'N' || *start == 'i' || *start == 'I'))
        return false;
    if (start + 1 < end && *start == '-' && (start[1] == 'n' || start[1] == 'N' || start[1] == 'i' || start[1] == 'I'))
        return false;
    // Takes a decimal point whatever locale the program runs in.
    auto const result = std::from_chars(start, end, value, std::chars_format::general);
    if (result.ec != std::errc() || !std::isfinite(value))
        return false;
    // Moves just past the number, so a following call goes on with the next one. Text straight
    // after the digits is not looked at here.
    at = result.ptr;
    return true;
}

bool readUnsigned(const char*& at, const char* end, unsigned long long& value)
{
    while (at < end && isBlank(*at))
        ++at;
    if (at < end && *at == '+')
        ++at;
    // A minus sign fails, as the type is unsigned; "33.5" reads as 33.
    auto const result = std::from_chars(at, end, value);
    if (result.ec != std::errc())
        return false;
    at = result.ptr;
    return true;
}

// Walks the bytes of a ".cube" file line by line the way its reader needs:
// an end-of-file flag set by a last line without separator, an error for a
// read at the very end.
class CubeTextReader
{
public:
    CubeTextReader(QByteArray const& bytes, char separator) : m_bytes(bytes), m_separator(separator) {}

    // The next line that is neither empty nor a comment; comments are
    // collected. OK, EndOfFile or ReadFailed.
    CubeLUT::State nextContentLine(QList<QByteArray>& comments)
    {
        for (;;)
        {
            // "a\nb" gives a, b and then EndOfFile, while "a\nb\n" gives a, b and then ReadFailed,
            // since the last separator leaves the position at the end without setting the flag.
            if (m_atEnd)
                return CubeLUT::EndOfFile;
            if (m_position >= m_bytes.size())
                return CubeLUT::ReadFailed;
            int const next = m_bytes.indexOf(m_separator, m_position);
            if (next < 0)
            {
                m_line = m_bytes.mid(m_position);
                m_position = m_bytes.size();
                m_atEnd = true;
            }
            else
            {
                m_line = m_bytes.mid(m_position, next - m_position);
                m_position = next + 1;
            }
            // Only a line of length zero is dropped. One made of blanks is returned, and the
            // header loop passes over it because it has no keyword.
            if (m_line.isEmpty())
                continue;
            if (m_line.startsWith('#'))
            {
                // Stored with its "#".
                comments.append(m_line);
                continue;
            }
            return CubeLUT::OK;
        }
    }

    // Holds until the next call of nextContentLine(), which replaces the line; pointers into it
    // end there too.
    QByteArray const& line() const { return m_line; }

private:
    // A reference, so the file's bytes must outlive the reader.
    QByteArray const& m_bytes;
    char m_separator;
    int m_position = 0;
    bool m_atEnd = false;
    QByteArray m_line;
};

// Text after the third number is ignored. On failure the values read so far have already been
// stored.
bool parseTriple(QByteArray const& line, float values[3])
{
    const char* at = line.constData();
    const char* end = at + line.size();
    for (int c = 0; c < 3; ++c)
        if (!readFloat(at, end, values[c]))
            return false;
    return true;
}

// after receives the index just past the word, where the keyword's arguments begin. A line of
// blanks gives an empty word.
QByteArray firstWord(QByteArray const& line, int& after)
{
    int i = 0;
    while (i < line.size() && isBlank(line[i]))
        ++i;
    int const start = i;
    while (i < line.size() && !isBlank(line[i]))
        ++i;
    after = i;
    return line.mid(start, i - start);
}

// The line separator of a file: LF (also for CR LF files) or a lone CR.
// False when none is met within the first 252 characters.
bool sniffSeparator(QByteArray const& bytes, char& separator)
{
    int const limit = std::min(bytes.size(), 252);
    for (int i = 0; i < limit; ++i)
    {
        if (bytes[i] == '\n')
        {
            separator = '\n';
            return true;
        }
        if (bytes[i] == '\r')
        {
            // Looks one byte ahead within the whole file rather than the limit, so a CR LF pair
            // split by the limit is not taken for a lone CR.
            if (i + 1 < bytes.size() && bytes[i + 1] == '\n')
            {
                separator = '\n';
                return true;
            }
            separator = '\r';
            std::clog << "INFO: This file uses non-compliant line separator \\r (0x0D)" << std::endl;
            return true;
        }
    }
    return false;
}

// The attribute lets the compiler check the arguments against the format, as it does for printf.
QByteArray formatted(const char* format, ...) __attribute__((format(printf, 1, 2)));
QByteArray formatted(const char* format, ...)
{
    char buffer[512];
    va_list args;
    va_start(args, format);
    // n is the full length without the closing zero, even if the buffer was too small. 511
    // characters still fit; 512 need the second pass.
    int const n = std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    if (n < 0)
        return QByteArray();
    if (size_t(n) < sizeof(buffer))
        return QByteArray(buffer, n);
    QByteArray big(n + 1, '\0');
    // The first vsnprintf used up the argument list, so it has to be started again.
    va_start(args, format);
    std::vsnprintf(big.data(), size_t(n) + 1, format, args);
    va_end(args);
    // Removes the byte that held the closing zero.
    big.chop(1);
    return big;
}

CubeLUT::State commitFile(CheckedSaveFile& file, QByteArray const& bytes)
{
    // A short write is cancelled and not committed, so incomplete bytes do not become the finished
    // file.
    if (file.write(bytes) != bytes.size())
    {
        file.cancelWriting();
        return CubeLUT::WriteFailed;
    }
    return file.commit() ? CubeLUT::OK : CubeLUT::WriteFailed;
}

CubeLUT::State saveAtomically(QString const& path, QByteArray const& bytes)
{
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return CubeLUT::WriteFailed;
    return commitFile(file, bytes);
}
}  // namespace

CubeLUT::State CubeLUT::readCubeFile(QString const& path, bool ownFile)
{
    QFile file(path);
    if (!(ownFile ? OwnFile::open(file, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly)))
    {
        state = ReadFailed;
        return state;
    }
    QByteArray const bytes = file.readAll();
    state = OK;
    // Drops what an earlier read left. The domain lines are optional in a file, so 0..1 must stand
    // before the header is read.
    title.clear();
    setDomainMin(0.0f, 0.0f, 0.0f);
    setDomainMax(1.0f, 1.0f, 1.0f);
    std::vector<float>().swap(table);

    char separator = '\n';
    if (!sniffSeparator(bytes, separator))
    {
        state = NoLineBreak;
        return state;
    }

    CubeTextReader reader(bytes, separator);
    // Each keyword is accepted once; a second one falls through to BadKeyword.
    bool seenTitle = false, seenMin = false, seenMax = false, seenSize = false;
    bool tableStarts = false;
    // Ends at the first table row, which stays in the reader as its current line.
    while (state == OK && !tableStarts)
    {
        State const got = reader.nextContentLine(comments);
        if (got != OK)
        {
            state = got;
            break;
        }
        QByteArray const& line = reader.line();
        int after = 0;
        QByteArray const keyword = firstWord(line, after);
        const char* at = line.constData() + after;
        const char* end = line.constData() + line.size();
        // A comparison of bytes: it holds for words starting with a digit, a minus sign or a
        // point, and for a plus sign with more after it. "0.5" and "-0.1" start the table, while
        // letters sort after ":" and go on to the keyword tests.
        if (keyword > QByteArray("+") && keyword < QByteArray(":"))
            tableStarts = true;
        else if (keyword.isEmpty())
            continue;
        else if (keyword == "TITLE" && !seenTitle)
        {
            seenTitle = true;
            while (at < end && isBlank(*at))
                ++at;
            if (at == end || *at != '"')
            {
                state = TitleQuoteMissing;
                break;
            }
            // Without a closing quote the title runs to the end of the line.
            const char* close = std::find(at + 1, end, '"');
            title = QByteArray(at + 1, int(close - at - 1));
        }
        else if ((keyword == "DOMAIN_MIN" && !seenMin) || (keyword == "DOMAIN_MAX" && !seenMax))
        {
            float* bounds = keyword == "DOMAIN_MIN" ? domainMin : domainMax;
            (keyword == "DOMAIN_MIN" ? seenMin : seenMax) = true;
            for (int c = 0; c < 3 && state == OK; ++c)
                if (!readFloat(at, end, bounds[c]))
                    state = ReadFailed;
        }
        else if ((keyword == "LUT_1D_SIZE" || keyword == "LUT_3D_SIZE") && !seenSize)
        {
            seenSize = true;
            int const d = keyword == "LUT_1D_SIZE" ? 1 : 3;
            unsigned long long n = 0;
            // The upper limit is tested before narrowing to unsigned; otherwise 4294967298 could
            // wrap to 2 and pass.
            if (!readUnsigned(at, end, n) || n > 65536 || !sizeAllowed(d, unsigned(n)))
            {
                state = SizeOutOfRange;
                break;
            }
            dimensions = d;
            lutSize = unsigned(n);
            // Sized here because the rows are later parsed straight into the table.
            table.resize(3 * entryCountFor(d, lutSize));
        }
        else
            state = BadKeyword;
    }
    // Catches a table row that comes before any size line.
    if (state == OK && !seenSize)
        state = SizeOutOfRange;
    // Checked after the whole header, since the two bounds may come in either order.
    if (state == OK && !hasValidDomain())
        state = DomainReversed;
    if (state != OK)
        return state;

    size_t const count = entryCountFor(dimensions, lutSize);
    for (size_t n = 0; n < count; ++n)
    {
        // The first row was already fetched by the header loop, so each pass parses the current
        // line before asking for another.
        if (!parseTriple(reader.line(), &table[3 * n]))
        {
            state = BadTableRow;
            return state;
        }
        // Nothing is read after the last row, so a file may end right there and any further lines
        // are ignored. A 3D table of size 2 has 8 rows and needs 7 more reads here.
        if (n + 1 < count)
        {
            State const got = reader.nextContentLine(comments);
            if (got != OK)
            {
                state = got;
                return state;
            }
        }
    }
    return state;
}

CubeLUT::State CubeLUT::writeCubeFile(QString const& path) const
{
    // Checked before the file is touched, so an invalid LUT never replaces
    // a good file.
    if (!hasValidDomain())
        return DomainReversed;
    if (state != OK)
        return state;
    std::ostringstream out;
    // Fixes the point as decimal sign, which readFloat() expects, whatever the global locale is.
    out.imbue(std::locale::classic());
    if (!title.isEmpty())
        out << "TITLE \"" << title.toStdString() << "\"\n";
    out << "# Created by CubeLUT\n";
    out << "DOMAIN_MIN " << domainMin[0] << ' ' << domainMin[1] << ' ' << domainMin[2] << '\n';
    out << "DOMAIN_MAX " << domainMax[0] << ' ' << domainMax[1] << ' ' << domainMax[2] << '\n';
    auto row = [&](size_t n) { out << table[3 * n] << ' ' << table[3 * n + 1] << ' ' << table[3 * n + 2] << '\n'; };
    if (dimensions == 3)
    {
        out << "LUT_3D_SIZE " << lutSize << '\n';
        size_t const n = lutSize;
        // Blue is the outer loop and red the inner one, matching the order in the table. With n =
        // 33, the entry for r = 1, g = 2, b = 0 is (0 * 33 + 2) * 33 + 1 = 67.
        for (size_t b = 0; b < n; ++b)
            for (size_t g = 0; g < n; ++g)
            {
                for (size_t r = 0; r < n; ++r)
                    row((b * n + g) * n + r);
                // An empty line after each run of red; the reader skips it.
                out << '\n';
            }
    }
    else if (dimensions == 1)
    {
        out << "LUT_1D_SIZE " << lutSize << '\n';
        for (size_t i = 0; i < lutSize; ++i)
            row(i);
    }
    std::string const text = out.str();
    return saveAtomically(path, QByteArray(text.data(), int(text.size())));
}

CubeLUT::State CubeLUT::exportCubeFile(QString const& path)
{
    if (!hasValidDomain())
        return DomainReversed;
    if (state != OK)
        return state;
    // The default title stays in the object after the export, which is one reason this method is
    // not const.
    if (title.isEmpty())
        title = "Example LUT";
    static const char organization[] = "Lumivane Software";
    QByteArray text;
    if (creditOrganization)
        text += formatted("#  %s\n#\nTITLE \"%s   %s\"\n", organization, title.constData(), organization);
    else
        text += formatted("TITLE \"%s\"\n", title.constData());
    // Written as a comment, so other readers can pass over it while colorSpaceFromComments() finds
    // it. A space not listed here leaves no line and is read back as sRGB.
    switch (colorSpace)
    {
    case ColorManager::kAdobeRGB: text += "#COLOR_SPACE AdobeRGB\n"; break;
    case ColorManager::kSRGB: text += "#COLOR_SPACE sRGB\n"; break;
    case ColorManager::kWideGamutRGB: text += "#COLOR_SPACE WideGamutRGB\n"; break;
    case ColorManager::kProPhotoRGB: text += "#COLOR_SPACE ProPhotoRGB\n"; break;
    default: break;
    }
    text += "#\n";
    // Fixed to five decimals, here and in the rows: 0.123456 is written as 0.12346, so an export
    // rounds the values.
    text += formatted("DOMAIN_MIN %6.5f %6.5f %6.5f\n", double(domainMin[0]), double(domainMin[1]),
                                 double(domainMin[2]));
    text += formatted("DOMAIN_MAX %6.5f %6.5f %6.5f\n", double(domainMax[0]), double(domainMax[1]),
                                 double(domainMax[2]));
    text += "#\n";
    if (dimensions == 1 || dimensions == 3)
        text += formatted("LUT_%dD_SIZE %u\n", dimensions, lutSize);
    text += "#\n";
    size_t const count = (dimensions == 1 || dimensions == 3) ? entryCountFor(dimensions, lutSize) : 0;
    // The second condition ends the rows with the table's data if it is shorter than its size
    // announces.
    for (size_t n = 0; n < count && 3 * n + 2 < table.size(); ++n)
        text += formatted("%6.5f %6.5f %6.5f\n", double(table[3 * n]), double(table[3 * n + 1]),
                                     double(table[3 * n + 2]));
    return saveAtomically(path, text);
}

CubeLUT::State CubeLUT::writeBinary(QString const& path) const
{
    if (state != OK)
        return state;
    if (!hasValidDomain())
        return DomainReversed;
    // readBinary() demands exactly this number of values, so a mismatch is refused before the file
    // is opened.
    if ((dimensions != 1 && dimensions != 3) || table.size() != 3 * entryCountFor(dimensions, lutSize))
        return WriteFailed;
    CheckedSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return WriteFailed;
    QDataStream out(&file);
    // Reader and writer must name the same stream version, as it decides how strings and floats
    // are laid out.
    out.setVersion(QDataStream::Qt_5_15);
    // The order and the types of the fields are the format; readBinary() takes them in the same
    // sequence.
    out << QString::fromUtf8(title) << qint32(comments.size());
    for (QByteArray const& comment : comments)
        out << QString::fromUtf8(comment);
    for (float v : domainMin)
        out << v;
    for (float v : domainMax)
        out << v;
    out << qint32(dimensions) << qint32(lutSize) << quint8(creditOrganization ? 1 : 0) << qint32(table.size());
    int const bytes = int(table.size() * sizeof(float));
    // The table goes out as raw floats in the machine's own byte order, unlike the streamed fields
    // before it. The status test also catches a failure in any of those earlier fields.
    if (out.writeRawData(reinterpret_cast<const char*>(table.data()), bytes) != bytes ||
        out.status() != QDataStream::Ok)
    {
        file.cancelWriting();
        return WriteFailed;
    }
    return file.commit() ? OK : WriteFailed;
}

CubeLUT::State CubeLUT::readBinary(QString const& path, bool ownFile)
{
    QFile file(path);
    if (!(ownFile ? OwnFile::open(file, QIODevice::ReadOnly) : file.open(QIODevice::ReadOnly)))
    {
        state = ReadFailed;
        return state;
    }
    QDataStream in(&file);
    in.setVersion(QDataStream::Qt_5_15);
    // Stores the outcome in state and returns it, so the two cannot differ; success goes through
    // it as well.
    auto fail = [this](State s) {
        state = s;
        return s;
    };

    in.startTransaction();
    QString text;
    qint32 commentCount = 0;
    in >> text >> commentCount;
    QList<QByteArray> read;
    // Stops as soon as the stream fails, so a false count does not keep the loop running past the
    // end of the file.
    for (qint32 i = 0; i < commentCount && in.status() == QDataStream::Ok; ++i)
    {
        QString comment;
        in >> comment;
        read.append(comment.toUtf8());
    }
    if (!in.commitTransaction())
        return fail(ReadFailed);
    // Title and comments are replaced or extended once their group is complete. A later failure
    // does not undo this, so a LUT whose read failed may hold a mixture and should be dropped.
    title = text.toUtf8();
    comments += read;

    in.startTransaction();
    for (float& v : domainMin)
        in >> v;
    for (float& v : domainMax)
        in >> v;
    if (!in.commitTransaction())
        return fail(ReadFailed);
    if (!hasValidDomain())
        return fail(DomainReversed);

    in.startTransaction();
    qint32 d = 0;
    in >> d;
    if (!in.commitTransaction() || (d != 1 && d != 3))
        return fail(ReadFailed);

    in.startTransaction();
    qint32 n = 0;
    in >> n;
    if (!in.commitTransaction())
        return fail(ReadFailed);
    // The text reader's limits, lower bound included: a table of one entry
    // per axis has no cell to interpolate in.
    if (n < 0 || !sizeAllowed(d, unsigned(n)))
        return fail(SizeOutOfRange);

    in.startTransaction();
    quint8 credit = 0;
    qint32 valueCount = 0;
    in >> credit >> valueCount;
    // Worked out from dimensions and size; the count stored in the file must agree, so it cannot
    // choose the allocation by itself.
    size_t const expected = 3 * entryCountFor(d, unsigned(n));
    if (!in.commitTransaction() || valueCount < 0 || size_t(valueCount) != expected)
        return fail(ReadFailed);
    // Allocated only when the file can hold the values it announces.
    if (file.size() - file.pos() < qint64(expected * sizeof(float)))
        return fail(ReadFailed);
    // These members change only after the checks on the announced sizes have passed.
    dimensions = d;
    lutSize = unsigned(n);
    creditOrganization = credit != 0;
    table.assign(expected, 0.0f);
    int const bytes = int(expected * sizeof(float));
    if (in.readRawData(reinterpret_cast<char*>(table.data()), bytes) != bytes)
        return fail(ReadFailed);
    return fail(OK);
}

namespace
{
// The mutex guards all the other fields. bytes adds up the table sizes counted since the last
// clearing.
struct NamedLutCache
{
    QMutex mutex;
    QHash<QString, CubeLUTPtr> luts;
    qint64 bytes = 0;
    QString userFolder;
    QString machineFolder;
    bool foldersSet = false;
};

NamedLutCache& namedLutCache()
{
    // Created on the first call; the language makes that initialization happen once even with
    // several threads.
    static NamedLutCache cache;
    return cache;
}

// A bare file name: no folder part, not "." or "..".
bool isBareFileName(QString const& name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

// The file in the "LUTs" folder of the user folder (`own` set), else of the
// machine-wide one; empty when neither has it. A link of the name in the user
// folder ends the search there: it is then refused as no file of the user's.
QString findLutFile(QString const& userFolder, QString const& machineFolder, QString const& fileName, bool& own)
{
    // The order matters: a file in the user folder hides one of the same name in the machine-wide
    // folder.
    QString const folders[] = {userFolder, machineFolder};
    for (int i = 0; i < 2; ++i)
    {
        if (folders[i].isEmpty())
            continue;
        QString const path = folders[i] + QLatin1String("/LUTs/") + fileName;
        QFileInfo const entry(path);
        if (entry.isFile() || (i == 0 && entry.isSymLink()))
        {
            // Tells the caller to open the file as one of the user's own, through OwnFile.
            own = i == 0;
            return path;
        }
    }
    return QString();
}
}  // namespace

// LUTs already cached stay, and loadNamedLut() looks there first; call clearNamedLuts() as well if
// names should be looked up in the new folders.
void CubeLUT::setProductFolders(QString const& userFolder, QString const& machineFolder)
{
    NamedLutCache& cache = namedLutCache();
    QMutexLocker lock(&cache.mutex);
    cache.userFolder = userFolder;
    cache.machineFolder = machineFolder;
    cache.foldersSet = true;
}

// Callers that hold a LUT keep it, since the pointers share ownership; only the cache lets go.
void CubeLUT::clearNamedLuts()
{
    NamedLutCache& cache = namedLutCache();
    QMutexLocker lock(&cache.mutex);
    cache.luts.clear();
    cache.bytes = 0;
}

CubeLUTPtr CubeLUT::loadNamedLut(QString const& name)
{
    // The name becomes part of a path below, so anything that could lead out of the "LUTs" folder
    // is refused.
    if (!isBareFileName(name))
        return nullptr;
    NamedLutCache& cache = namedLutCache();
    QString userFolder, machineFolder;
    {
        // The lock covers the lookup and the copying of the folders, not the slow file reading.
        // Two threads may therefore load the same name at once, each getting a valid LUT, and the
        // later insert stays in the cache.
        QMutexLocker lock(&cache.mutex);
        auto const found = cache.luts.constFind(name);
        if (found != cache.luts.constEnd())
            return found.value();
        // The default user folder is asked for once, and only if setProductFolders() has not been
        // called.
        if (!cache.foldersSet)
        {
            cache.userFolder = userProductFolder();
            cache.foldersSet = true;
        }
        userFolder = cache.userFolder;
        machineFolder = cache.machineFolder;
    }

    auto lut = std::make_shared<CubeLUT>();
    bool own = false;
    // The suffix is added to the full name: "look.cube" is first sought as "look.cubebin".
    QString const binary = findLutFile(userFolder, machineFolder, name + QLatin1String("bin"), own);
    if (binary.isEmpty() || lut->readBinary(binary, own) != OK)
    {
        // Starts with a fresh object, since a failed binary read may have left a title, comments
        // or domain behind.
        lut = std::make_shared<CubeLUT>();
        QString const text = findLutFile(userFolder, machineFolder, name, own);
        // A failure is not cached, so a later call looks for the files again.
        if (text.isEmpty() || lut->readCubeFile(text, own) != OK)
            return nullptr;
    }

    QMutexLocker lock(&cache.mutex);
    // Tested before the new table is added, so the total may pass the limit by one table. A 3D
    // table of size 33 counts 431244 bytes: 73 of them exceed the limit, and the next load empties
    // the cache first.
    if (cache.bytes > 31457280)
    {
        cache.luts.clear();
        cache.bytes = 0;
    }
    cache.bytes += qint64(lut->table.size() * sizeof(float));
    // Later calls with this name get the same object, not a copy.
    cache.luts.insert(name, lut);
    return lut;
}
