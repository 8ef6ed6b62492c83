#pragma once

#include "PresetManager.h"

class LUTResponder;

// The store "LUTPreset" of imported LUTs, and the folders "LUTs" beside the
// user and factory stores that hold the LUT files.
class LUTPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit LUTPresetManager(QObject *parent = nullptr);

    QString userLutFolder() const { return m_userLutFolder; }
    QString factoryLutFolder() const { return m_factoryLutFolder; }
    // Whether either folder holds the file (a plain file name only).
    bool lutFileExists(const QString &fileName) const;
    void setResponder(LUTResponder *responder) { m_responder = responder; }

public slots:
    // Only for the identifier "LUTPreset", and only with a responder.
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);

protected:
    void afterLoad() override;
    void migrateFrom(const QDir &previousFolder) override;

private:
    QString m_userLutFolder;
    QString m_factoryLutFolder;
    LUTResponder *m_responder = nullptr;
};
