#pragma once

#include <QSaveFile>

// A QSaveFile whose commit also checks what QSaveFile's own passes over:
// that the bytes still buffered reach the file (a full disk refuses them at
// that last flush, and QSaveFile would then put a short or empty file in the
// old one's place) and that they are on the disk. When any write, the
// flush or the sync failed, the old file stays as it was, commit answers
// false and errorString() tells why. For every settings and state file.
class CheckedSaveFile : public QSaveFile
{
public:
    using QSaveFile::QSaveFile;

    // Runs in place of QSaveFile::commit, which it ends with.
    bool commit();
};
