#pragma once

#include <QSaveFile>

// A QSaveFile whose commit also checks what QSaveFile's own passes over:
// that the bytes still buffered reach the file (a full disk refuses them at
// that last flush, and QSaveFile would then put a short or empty file in the
// old one's place) and that they are on the disk. When any write, the
// flush or the sync failed, the old file stays as it was, commit answers
// false and errorString() tells why. For every settings and state file.
//
// QSaveFile writes through a link at the file's name (into the folder of
// the file the link names). The program's own files are never written
// through one: a link, or another user's file, in the file's place is set
// aside (OwnFile) before the write, and the new file takes its name; where
// it cannot be set aside, open fails with the reason. A file the user chose
// (an export) follows the user's own links, never another user's link in a
// folder others may write in (SharedFolderLinks).
class CheckedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    // Before open: the file is one the user chose, not one of the program's own.
    void setChosenByUser() { chosenByUser_ = true; }

    bool open(OpenMode mode) override;

    // Runs in place of QSaveFile::commit, which it ends with.
    bool commit();

private:
    bool chosenByUser_ = false;
};
