#pragma once

#include "SetupStepPage.h"

#include <QFutureWatcher>
#include <QStringList>

class QLabel;

// Step 3: entered going forward, it installs at once, off the GUI thread,
// showing each item as it goes, then moves on to the final page by itself.
class InstallFilesPage : public SetupStepPage
{
    Q_OBJECT

public:
    explicit InstallFilesPage(SetupWizard* wizard);

    bool enableForward() const override { return !inProgress_; }
    bool enableBackward() const override { return !inProgress_; }
    bool canProceed(int) override { return !inProgress_; }
    void didEnter(int direction) override;
    void didProceed(int direction) override;

    bool successfulInstall() const { return successful_; }
    QString failure() const { return failure_; }
    QStringList messages() const { return messages_; }

signals:
    void progress(const QString& text);

private:
    void finished();

    QLabel* text_;
    QFutureWatcher<int> watcher_;
    bool inProgress_ = false;
    bool successful_ = false;
    QString failure_;
    QStringList messages_;
};
