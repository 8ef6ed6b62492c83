#pragma once

#include <QFileInfo>
#include <QString>

class IngestProgressAbortDelegate;

// What a card copy tells whoever shows its progress before the workers run:
// where the copies go and the first status line. The workers themselves
// report through the abort delegate. The main window's ingest progress shows
// all of it in a notification.
class IngestRunProgress
{
public:
    virtual ~IngestRunProgress() = default;

    virtual IngestProgressAbortDelegate* abortDelegate() const = 0;
    virtual void setDestination(const QFileInfo& destination) = 0;
    virtual void showStatus(const QString& status) = 0;
};
