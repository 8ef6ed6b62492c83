#pragma once

#include "ShutdownCleaningOptions.h"

#include <QDialog>
#include <QList>
#include <QStringList>

class QCheckBox;

// The developer's choice of what to wipe when the program quits: the
// catalog, the disk cache, the sidecar folders of chosen versions below
// chosen bookmarks, the bookmarks and the debug settings, and whether to
// start again. Shown by main after the event loop ended; its choices
// (except "Clear Debug Settings") come back the next time.
class ShutdownCleaner : public QDialog
{
    Q_OBJECT
public:
    explicit ShutdownCleaner(QWidget* parent = nullptr);
    ~ShutdownCleaner() override;

    // Fills the choices into options (the folders are left as they are);
    // answers whether to restart.
    bool readOptions(ShutdownCleaningOptions& options) const;

private:
    void restoreState();
    void saveState() const;
    QCheckBox* box(const char* name) const;

    QStringList m_rootFolders;
    QList<QCheckBox*> m_rootFolderBoxes;
    QList<QCheckBox*> m_versionBoxes;
};
