#pragma once

#include <QObject>
#include <QString>

class Preset;
class PresetManager;
class QWidget;

// Answers the requests of the preset managers attached to it with the preset
// dialogs (each modal, for the length of the request), and passes a newly
// named preset on through saveNewRequested to the owner of its family (the
// manager whose name is the identifier). It holds no state of its own.
class PresetEditor : public QObject
{
    Q_OBJECT

public:
    // A widget parent becomes the parent of the editor's dialogs.
    explicit PresetEditor(QObject* parent = nullptr);
    ~PresetEditor() override;

    // Connects the manager's save-new, edit, delete and manage requests.
    void addPresetManager(PresetManager* manager);
    QList<PresetManager*> presetManagers() const { return m_managers; }

    // The deletion question shared with the manage-presets dialog.
    static bool confirmDelete(QWidget* parent, Preset* preset);

signals:
    void saveNewRequested(const QString& identifier, const QString& name, const QString& category,
                          const QString& description);

public slots:
    void onSaveNewRequested();
    void onEditRequested();
    void onDeleteRequested();
    void onManageRequested();

private:
    PresetManager* requestingManager() const;
    // The manager's selected preset when it is the user's; null otherwise.
    static Preset* selectedUserPreset(PresetManager* manager);
    QWidget* dialogParent() const;

    QList<PresetManager*> m_managers;
};
