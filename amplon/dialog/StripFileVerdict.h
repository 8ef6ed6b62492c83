#pragma once

#include <QDateTime>
#include <QString>

namespace amplon {

// Why a file read for the strip gave no picture (or a picture of a file
// cut short): not there, or still being written, and to be read again
// later; refused by the program's own reader, which is for good; or of a
// kind the reader takes in no case (its colours), which needs no second
// look.
class StripFileVerdict
{
public:
    enum Verdict
    {
        Readable,
        NotYet,
        Damaged,
        Refused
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
    // A file the reader refuses for its kind, with the refusal in message;
    // NotYet while it may still be being written.
    static Verdict Refuse(QString const& path, Stamp const& before, QString const& refusal, QString& message);
    // A JPEG whose data after its headers has no end marker: the file was
    // cut short, though a reader may fill it up with grey.
    static bool CutShortJpeg(QString const& path);

private:
    // Neither gone, nor written since before, nor written a moment ago.
    static bool Settled(QString const& path, Stamp const& before);
};

} // namespace amplon
