#pragma once

#include "PresetManager.h"

class DCPResponder;

// The store "DCPPreset" of imported camera profiles, and the folders "DCPs"
// beside the user and factory stores that hold the profile files.
class DCPPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit DCPPresetManager(QObject *parent = nullptr);

    QString userDcpFolder() const { return m_userDcpFolder; }
    QString factoryDcpFolder() const { return m_factoryDcpFolder; }
    // Whether either folder holds the file (a plain file name only).
    bool dcpFileExists(const QString &fileName) const;
    void setResponder(DCPResponder *responder) { m_responder = responder; }

public slots:
    // Only for the identifier "DCPPreset", and only with a responder.
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);

protected:
    void afterLoad() override;
    void migrateFrom(const QDir &previousFolder) override;

private:
    QString m_userDcpFolder;
    QString m_factoryDcpFolder;
    DCPResponder *m_responder = nullptr;
};
