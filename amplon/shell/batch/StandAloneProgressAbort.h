#pragma once

#include <QDialog>

#include <atomic>

#include "BatchProgress.h"

class QProgressBar;

namespace amplon {

// The progress window of a standalone batch: the image's bar, the batch's
// bar when there are several images, and Cancel, after which every abort
// question is answered yes. Escape and the title bar's close are Cancel
// too: the window stays until the batch has stopped. Progress may come
// from any thread.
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
    // Escape: the dialog's own reject would only hide it.
    void reject() override { onCancel(); }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    std::atomic<bool> abortFlag{false};
};

} // namespace amplon
