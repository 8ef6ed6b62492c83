#pragma once

#include "FileConflictDispositionCallback.h"

#include <functional>

// A conflict callback that hands each question to a function (the main
// window's conflict dialog).
class FileConflictQuestion : public FileConflictDispositionCallback
{
public:
    using Ask = std::function<FileConflictDisposition(const QFileInfo& incoming, const QFileInfo& existing)>;

    explicit FileConflictQuestion(Ask ask) : ask_(std::move(ask)) {}

    FileConflictDisposition dispositionForConflict(const QFileInfo& incoming, const QFileInfo& existing) override
    {
        return ask_(incoming, existing);
    }

private:
    Ask ask_;
};
