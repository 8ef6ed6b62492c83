#pragma once

#include <QHash>
#include <QList>
#include <QMainWindow>

#include "ParameterMap.h"

class QMenu;
class QToolButton;

namespace amplon {

class ParameterControl;
class PreferencesDialog;

// The main window's base: OK stores the settings of the current image and
// closes, Cancel (or any other way of closing) counts as cancelled.
// mainWindowClosed is emitted while the window is still visible.
class FilterWindow : public QMainWindow
{
    Q_OBJECT

public:
    explicit FilterWindow(QWidget* parent = nullptr);
    ~FilterWindow() override;

    static Qt::WindowFlags mainWindowFlags();

    bool cancelled() const { return wasCancelled; }
    // The last set-up before the window is first shown.
    virtual void prepareToShow();
    // The window's place and the screens it was on, kept at every close.
    void SaveWindowState();
    // The kept place when every screen it was measured on is still there
    // and holds it; otherwise the default size at (100, 100). False then.
    bool RestoreWindowState();
    virtual QSize defaultSize() const { return QSize(800, 600); }

    // The parameter sets the user stepped through, newest last, and how
    // many steps are undone.
    int undoSize() const { return undoStack.size(); }
    int undoPosition() const { return position; }
    // The step the window shows (empty before the first).
    ParameterMap undoEntryShown() const
    {
        return position >= 0 && position < undoStack.size() ? undoStack.at(undoStack.size() - 1 - position) : ParameterMap();
    }
    static constexpr int kLargestUndoStack = 200;
    // An undo or redo step is pushing its values to the controls.
    bool isUndoing() const { return undoing; }

    QToolButton* helpButton;
    QMenu* helpMenu;

signals:
    void mainWindowClosed();
    void UndoOccured();
    void RedoOccured();
    // A finished change entered the undo stack.
    void StepAdded();
    // A value pushed to every registered control.
    void CurrentParametersChanged(int key, QVariant value);

public slots:
    virtual void onOK();
    virtual void onCancel();
    virtual void ForceReloadOfImages() {}
    virtual void filesAdded(QList<int>) {}
    virtual void OnNewSettingLoaded() {}
    virtual void updateImagesFromHost() {}
    // The current parameters as a new undo step, unless they equal the step
    // shown; steps undone before are dropped.
    void AddStepToUndoStack();
    void Undo();
    void Redo();
    virtual void SaveCurrentSettings() {}
    // The settings lists step to their previous or next setting.
    virtual void moveToPreviousSetting() {}
    virtual void moveToNextSetting() {}
    void Help();
    void showAboutBox();
    void ShowPreferences();
    // The setting of the last run that ended with OK ("last used" of the
    // mode), or the neutral one when there is none.
    void LoadLastSettings();
    // The built-in "Factory Default" when there is one.
    void LoadNeutralSettings();
    // "Lumivane Software Amplon 3 | Amplon", then the setting's category,
    // its name and " (modified)" when it was changed.
    void UpdateWindowTitle();
    // A control changed a value. Unless the window is pushing values into
    // its controls, the setting is now modified and the value the current
    // image's; then the window's own reaction, the preview, and the other
    // selected images.
    void OnUIParameterChanged(int key, QVariant value);

public:
    // The control's changes go through OnUIParameterChanged and its
    // finished ones (AddUndoStep, where it has one) into the undo stack;
    // the window's pushed values reach it. Listed under each of its keys.
    void RegisterParameterControl(ParameterControl* control);
    // Every current value, in key order, to the registered controls;
    // what they report meanwhile is not the user's.
    void CopyCurrentParametersToControls();
    QHash<int, ParameterControl*> controlsByKey;

private slots:
    // A control's finished change, unless it came of a pushed value.
    void controlStepFinished();

protected:
    // What follows a stored change in this window (nothing here).
    virtual void OnParameterValueChanged(int, QVariant const&) {}
    // Whether a key's change needs a new preview.
    virtual bool IsPreviewParameter(int) const { return true; }
    virtual void restartPreviewSteps() {}
    // The current parameters onto the other selected images.
    virtual void CopyParametersToSelection() {}
    // The setting shown is now modified: "SEmo" and the title.
    virtual void markModified();
    // After the last used setting, or the neutral one, was loaded.
    virtual void lastSettingsLoaded() {}
    virtual void neutralSettingsLoaded() {}
    // While the neutral setting loads.
    bool loadingNeutralSetting = false;
    // Values pushed into the controls are not changes of the user's.
    bool copyingToControls = false;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

protected:
    // The tool letters A, H and Z, and Space held and let go, typed outside
    // any field.
    virtual void toolKey(int) {}
    virtual void spaceHeld(bool) {}
    // The built-in list, where the neutral setting is looked for.
    virtual class SettingsTreeWidget* factorySettingsList() const { return nullptr; }
    // The preferences dialog of this window, its settings loaded.
    virtual PreferencesDialog* createPreferencesDialog();

private:
    void loadUndoEntry();

    bool wasCancelled = true;
    QList<ParameterMap> undoStack;
    int position = -1;
    bool undoing = false;
};

} // namespace amplon
