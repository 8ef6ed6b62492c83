#pragma once

#include "ProgressAbortDelegate.h"

#include <QString>

#include <functional>

// What an export run tells whoever watches it, file by file, beside the
// abort flag and the rendering progress of a delegate. This form watches
// nothing (a run without a main window); the main window's export progress
// shows the run in a notification.
class ExportRunProgress : public ProgressAbortDelegate
{
public:
    ~ExportRunProgress() override = default;

    // A run of this many files begins: the counters start again and the
    // abort flag is cleared.
    virtual void reset(quint64 files) { Q_UNUSED(files); }
    virtual void setStatus(const QString& text) { Q_UNUSED(text); }
    virtual void showFailure(const QString& text) { Q_UNUSED(text); }
    // One more file is finished.
    virtual void advance() {}
    virtual void finish() {}
    // Runs the handler once the user has closed the failure notice on
    // screen; false, and the handler never runs, when none is shown.
    virtual bool callWhenNoticeClosed(std::function<void()> handler)
    {
        Q_UNUSED(handler);
        return false;
    }

    // What runs when the user cancels the run; the run sets it.
    void setCancelHandler(std::function<void()> handler) { cancelHandler_ = std::move(handler); }

protected:
    void notifyCancelled()
    {
        // The handler may end the run, which clears it meanwhile.
        const std::function<void()> handler = cancelHandler_;
        if (handler)
            handler();
    }

private:
    std::function<void()> cancelHandler_;
};
