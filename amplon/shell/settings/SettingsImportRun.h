#pragma once

#include <QFutureWatcher>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "SettingsImport.h"

namespace amplon {

// One import of the previous version's custom settings: run on the pool,
// its report shown over a given widget on the GUI thread once it ends.
// The preferences' Import button and the first start both run it; neither
// needs the preferences dialog built for it.
class SettingsImportRun : public QObject
{
    Q_OBJECT

public:
    SettingsImportRun(QWidget* reportParent, QObject* parent);
    ~SettingsImportRun() override;

    // Starts the import; false when it cannot (no filter, or another import
    // of the process under way), finished is then sent at once.
    bool start();
    bool running() const { return watcher != nullptr; }
    // True while an import of this process is on the pool.
    static bool underway();

signals:
    void newUserSettingsAdded();
    // Its report was shown; also when it could not start.
    void finished();

private:
    void ended(SettingsImport::Outcome const& outcome);
    void showReport(QString const& report);

    QPointer<QWidget> reportParent;
    QFutureWatcher<SettingsImport::Outcome>* watcher = nullptr;
};

} // namespace amplon
