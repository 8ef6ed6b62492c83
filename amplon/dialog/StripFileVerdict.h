#pragma once

#include <QDateTime>
#include <QString>

namespace amplon {

// Why a file read for the strip gave no picture (or a picture of a file
// cut short): not there, or still being written, and to be read again
// later; or refused by the program's own reader, which is for good.
class StripFileVerdict
{
public:
    enum Verdict
    {
        Readable,
        NotYet,
        Damaged
    };

    // What is seen of a file before it is read, to tell a file that was
    // written meanwhile from one that stays as it is.
    struct Stamp
    {
        bool exists = false;
        qint64 size = -1;
        QDateTime modified;
        // When it was taken, on a clock no time change moves (ms); not
        // part of what is compared.
        qint64 takenMs = 0;
        bool operator==(Stamp const& other) const
        {
            return exists == other.exists && size == other.size && modified == other.modified;
        }
    };

    // A file changed this recently may still be being written.
    static constexpr int kSettleMs = 2000;

    static Stamp StampOf(QString const& path);
    // The file at path, read since before: failure is the program's reader's
    // message when it was read so, else the file is read here to find out.
    // Damaged gives the message the user is told in message.
    static Verdict Judge(QString const& path, Stamp const& before, QString failure, QString& message);
    // A JPEG whose data after its headers has no end marker: the file was
    // cut short, though a reader may fill it up with grey.
    static bool CutShortJpeg(QString const& path);
};

} // namespace amplon
