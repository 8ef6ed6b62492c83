#pragma once

#include "FileBackedPresetManager.h"

class DCPResponder;

// The store "DCPPreset" of imported camera profiles, and the folders "DCPs"
// beside the user and factory stores that hold the profile files.
class DCPPresetManager : public FileBackedPresetManager
{
    Q_OBJECT

public:
    explicit DCPPresetManager(QObject *parent = nullptr);

    QString userDcpFolder() const { return userFileFolder(); }
    QString factoryDcpFolder() const { return factoryFileFolder(); }
    bool dcpFileExists(const QString &fileName) const { return fileExists(fileName); }
    void setResponder(DCPResponder *responder) { m_responder = responder; }

public slots:
    // Only for the identifier "DCPPreset", and only with a responder.
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);

private:
    DCPResponder *m_responder = nullptr;
};
