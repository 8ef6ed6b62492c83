#pragma once

#include "FileConflictDisposition.h"

#include <QFileInfo>

// Asks what to do when the file a batch would write exists already.
class FileConflictDispositionCallback
{
public:
    virtual ~FileConflictDispositionCallback() = default;
    virtual FileConflictDisposition dispositionForConflict(const QFileInfo& incoming, const QFileInfo& existing) = 0;
};
