#pragma once

#include "FileBackedPresetManager.h"

class LUTResponder;

// The store "LUTPreset" of imported LUTs, and the folders "LUTs" beside the
// user and factory stores that hold the LUT files.
class LUTPresetManager : public FileBackedPresetManager
{
    Q_OBJECT

public:
    explicit LUTPresetManager(QObject *parent = nullptr);

    QString userLutFolder() const { return userFileFolder(); }
    QString factoryLutFolder() const { return factoryFileFolder(); }
    bool lutFileExists(const QString &fileName) const { return fileExists(fileName); }
    void setResponder(LUTResponder *responder) { m_responder = responder; }

public slots:
    // Only for the identifier "LUTPreset", and only with a responder.
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);

private:
    LUTResponder *m_responder = nullptr;
};
