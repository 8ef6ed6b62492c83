/*
 * Decides what a file that gave no proper picture should count as. The caller takes a StampOf
 * before its own read and passes it to Judge or Refuse; both first ask Settled whether the file
 * has stayed the same since, and answer NotYet if not. Judge then reads the file itself unless it
 * was given a failure text. CutShortJpeg stands apart and walks the bytes of a JPEG without
 * decoding it.
 */
#include "StripFileVerdict.h"

#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <new>

#include "ImageIO.h"
#include "ImageIOException.h"
#include "StandaloneHostAdapter.h"

namespace amplon {

StripFileVerdict::Stamp StripFileVerdict::StampOf(QString const& path)
{
    QFileInfo const info(path);
    Stamp stamp;
    stamp.takenMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
    stamp.exists = info.isFile();
    // A missing file keeps the size -1 and a null time, so two stamps of a missing file compare
    // equal; Settled therefore asks for exists separately.
    if (stamp.exists)
    {
        stamp.size = info.size();
        stamp.modified = info.lastModified();
    }
    return stamp;
}

bool StripFileVerdict::Settled(QString const& path, Stamp const& before)
{
    Stamp const after = StampOf(path);
    QFile file(path);
    // Not there, not open to this user, written meanwhile or a moment ago:
    // none of it is the file's last word.
    return after.exists && after == before && file.open(QIODevice::ReadOnly) &&
           after.modified.msecsTo(QDateTime::currentDateTime()) >= kSettleMs;
}

StripFileVerdict::Verdict StripFileVerdict::Judge(QString const& path, Stamp const& before, QString failure,
                                                  QString& message)
{
    // On NotYet, message is left untouched, as it is on Readable.
    if (!Settled(path, before))
        return NotYet;
    // A failure text from the caller skips the read and leads straight to Damaged; Refused can
    // come only from an exception caught here.
    if (failure.isEmpty())
    {
        try
        {
            ImageIO reader;
            reader.read(path);
            return Readable;
        }
        catch (std::bad_alloc const&)
        {
            // Running out of memory says nothing about the file, so it may be tried again.
            return NotYet;
        }
        catch (ImageIOException const& e)
        {
            failure = StandaloneHostAdapter::LoadFailure(path, std::current_exception());
            if (e.refusedKind)
            {
                message = failure;
                return Refused;
            }
        }
        catch (...)
        {
            failure = StandaloneHostAdapter::LoadFailure(path, std::current_exception());
        }
    }
    message = failure;
    return Damaged;
}

StripFileVerdict::Verdict StripFileVerdict::Refuse(QString const& path, Stamp const& before, QString const& refusal,
                                                   QString& message)
{
    if (!Settled(path, before))
        return NotYet;
    message = refusal;
    return Refused;
}

bool StripFileVerdict::CutShortJpeg(QString const& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    auto byte = [&file]() -> int {
        char c = 0;
        return file.getChar(&c) ? int(static_cast<unsigned char>(c)) : -1;
    };
    if (byte() != 0xFF || byte() != 0xD8)
        return false;
    // The header segments, each with its length, up to the first scan.
    for (;;)
    {
        int marker = byte();
        // The end of the file (-1) counts as cut short; any other byte is no marker, and the walk
        // gives up with false.
        if (marker != 0xFF)
            return marker < 0;
        // A marker may be preceded by several 0xFF fill bytes.
        while (marker == 0xFF)
            marker = byte();
        if (marker < 0)
            return true;
        if (marker == 0xDA)
            break;
        if (marker == 0xD9)
            return false;
        // These markers stand alone, with no length after them; reading one would take the next
        // marker for a length.
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        int const high = byte(), low = byte();
        if (low < 0)
            return true;
        // The length counts its own two bytes, already read: 0x00 0x10 is 16, so 14 more are
        // skipped. Jumping over whole segments also keeps an end marker inside an embedded
        // thumbnail from being taken for the file's own.
        qint64 const next = file.pos() + (high << 8 | low) - 2;
        if (next > file.size())
            return true;
        file.seek(next);
    }
    // In the coded data a 0xFF byte is followed by 0 or a marker: the end
    // marker comes last.
    bool afterFF = false;
    for (QByteArray chunk = file.read(1 << 20); !chunk.isEmpty(); chunk = file.read(1 << 20))
        for (char c : chunk)
        {
            auto const b = static_cast<unsigned char>(c);
            if (afterFF && b == 0xD9)
                return false;
            // Kept outside the chunk loop, so that an end marker split between two chunks is still
            // found.
            afterFF = b == 0xFF;
        }
    return true;
}

} // namespace amplon
