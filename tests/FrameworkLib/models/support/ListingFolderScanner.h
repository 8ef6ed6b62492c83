#pragma once

#include "AbstractFolderScanner.h"

#include <QMutex>
#include <QPair>
#include <QStringList>
#include <QVector>
#include <QWaitCondition>

#include <atomic>

// A folder scanner over the real file system: on its own thread it lists the
// direct subfolders of every requested folder (depth 1 also lists each of
// them), like the program's scanner. With `answering` false it records the
// requests and never answers.
class ListingFolderScanner : public AbstractFolderScanner
{
    Q_OBJECT

public:
    explicit ListingFolderScanner(bool answering = true);
    ~ListingFolderScanner() override;

    void scanFolder(const QString& folder, int depth) override;
    void stop() override;

    // Every request so far, "path depth".
    QStringList requests() const;
    int requestCount(const QString& folder) const;
    // No request waits or runs; its answers have been sent.
    bool isDrained() const;

protected:
    void run() override;

private:
    mutable QMutex mutex_;
    QWaitCondition wake_;
    QVector<QPair<QString, int>> queue_;
    QStringList requests_;
    bool stop_ = false;
    bool busy_ = false;
    const bool answering_;
};
