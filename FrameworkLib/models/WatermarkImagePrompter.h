#pragma once

#include <QString>

// The questions of the watermark image operations; the watermark editor
// answers them with its dialogs.
class WatermarkImagePrompter
{
public:
    virtual ~WatermarkImagePrompter() = default;

    // One image file ("Select Image", the filter "Images (...)"); empty when cancelled.
    virtual QString chooseImage(const QString &startFolder, const QString &filter) = 0;
    // "Unsupported File".
    virtual void warnUnsupported() = 0;
    // "File Exists": true for Overwrite.
    virtual bool confirmOverwrite() = 0;
    // The new name ("Filename:"), starting from the current one; empty when cancelled.
    virtual QString askNewName(const QString &current) = 0;
    // "Confirm Deletion": true for Yes.
    virtual bool confirmDeletion(const QString &fileName) = 0;
};
