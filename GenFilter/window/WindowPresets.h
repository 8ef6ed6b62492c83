#pragma once

#include <QList>
#include <QObject>
#include <QString>

class PresetEditor;
class PresetManager;
class ExternalEditorModel;
class SequenceGenerator;
class SettingsManager;

// The window's presets: the preset editor, the "Main" naming sequence, the
// list of external editors, every preset manager of the window in the order
// the window makes them, and the library of edit presets. The managers are
// children of the window, so they live as long as it does; the library is
// the process-wide one from install() until uninstall().
class WindowPresets : public QObject
{
    Q_OBJECT

public:
    explicit WindowPresets(QWidget* window);
    ~WindowPresets() override;

    // The editor, the sequence, the external editors and the 23 managers.
    void create(const QString& userFolder, const QString& systemFolder);
    // Loads a manager made elsewhere (the workspaces), registers it with the
    // editor and, when it saves new presets itself, connects the editor's
    // save-new request to it.
    void add(PresetManager* manager, bool withDefaultPreset, const QString& userFolder, const QString& systemFolder,
             bool savesNew);
    void installSettingsLibrary();
    void uninstallSettingsLibrary();

    PresetEditor* editor() const { return m_editor; }
    SequenceGenerator* sequenceGenerator() const { return m_sequence; }
    ExternalEditorModel* externalEditors() const { return m_externalEditors; }
    QList<PresetManager*> managers() const { return m_managers; }
    // The manager of the store name ("ExportPreset"), or null.
    PresetManager* manager(const QString& storeName) const;
    template <class Manager>
    Manager* managerOf() const
    {
        for (PresetManager* manager : m_managers)
            if (auto* found = qobject_cast<Manager*>(manager))
                return found;
        return nullptr;
    }
    SettingsManager* settingsLibrary() const { return m_settingsLibrary; }

private:
    QWidget* m_window;
    PresetEditor* m_editor = nullptr;
    SequenceGenerator* m_sequence = nullptr;
    ExternalEditorModel* m_externalEditors = nullptr;
    QList<PresetManager*> m_managers;
    SettingsManager* m_settingsLibrary = nullptr;
};
