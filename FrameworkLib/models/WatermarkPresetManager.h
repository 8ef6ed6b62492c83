#pragma once

#include "PresetManager.h"

#include <QSet>
#include <QStringList>

class QTimer;
class WatermarkImagePrompter;
class WatermarkPreset;

// The store "WatermarkPreset" and the image files of image watermarks, kept
// in the folder "WatermarkPreset" below the user product folder. Files that
// are deleted or renamed away are removed 10 seconds after the last such
// change (at once when the manager goes), so an undo in the editor still
// finds them. The editor's working preset exchanges item lists with the
// stored presets while it is set.
class WatermarkPresetManager : public PresetManager
{
    Q_OBJECT

public:
    explicit WatermarkPresetManager(QObject *parent = nullptr);
    ~WatermarkPresetManager() override;

    const QString &imageFolder() const { return m_imageFolder; }
    // The user product folder's "WatermarkPreset" (or `folder`), given to every preset.
    void updateImageFolder();
    void updateImageFolder(const QString &folder);
    void setEditedPreset(WatermarkPreset *preset) { m_editedPreset = preset; }
    void setPrompter(WatermarkImagePrompter *prompter) { m_prompter = prompter; }
    WatermarkImagePrompter *prompter() const { return m_prompter; }
    // Image files of the folder (readable, by name ignoring case), without
    // those about to be removed.
    QStringList imageFileNames() const;
    // The imported file's name, or empty.
    QString importImage();
    // The new name, or empty; the old file goes with the pending deletions.
    QString renameImage(const QString &fileName);
    // True when confirmed: image items naming the file lose their image.
    bool deleteImage(const QString &fileName);
    // How long removed files stay (10000 ms).
    void setDeletionDelay(int milliseconds);

public slots:
    void saveNew(const QString &identifier, const QString &name, const QString &category,
                 const QString &description);

protected slots:
    void applyPreset(QAction *action);
    void saveExisting();
    void deleteFiles();

protected:
    void migrateFrom(const QDir &previousFolder) override;

private:
    // Makes room for `fileName` in the image folder; false when refused.
    bool freeName(const QString &fileName);
    void scheduleDeletion(const QString &fileName);

    QString m_imageFolder;
    QStringList m_nameFilters;
    WatermarkPreset *m_editedPreset = nullptr;
    WatermarkImagePrompter *m_prompter = nullptr;
    QSet<QString> m_pendingDeletions;
    QTimer *m_deletionTimer;
};
