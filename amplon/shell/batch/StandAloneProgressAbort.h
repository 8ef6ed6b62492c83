#pragma once

#include <QDialog>

#include <atomic>

#include "BatchProgress.h"

class QProgressBar;

namespace amplon {

// The progress window of a standalone batch: the image's bar, the batch's
// bar when there are several images, and Cancel, after which every abort
// question is answered yes. Progress may come from any thread.
class StandAloneProgressAbort : public QDialog, public BatchProgress
{
    Q_OBJECT

public:
    explicit StandAloneProgressAbort(bool multipleImages, QWidget* parent = nullptr);

    bool AbortRequested() override { return abortFlag.load(); }
    void UpdateProgress(double fraction) override;
    void UpdateOverallProgress(double fraction) override;

    QProgressBar* overallBar = nullptr;
    QProgressBar* imageBar = nullptr;

public slots:
    void onCancel() { abortFlag.store(true); }

private:
    std::atomic<bool> abortFlag{false};
};

} // namespace amplon
