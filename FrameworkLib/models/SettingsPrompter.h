#pragma once

#include <QString>

class MediaParams;

// The questions and messages of the settings library's file operations; the
// main window answers them with its dialogs. Without a prompter the
// operations that need an answer decline and log why.
class SettingsPrompter
{
public:
    virtual ~SettingsPrompter() = default;

    // The edit-preset dialog: true when accepted, with the texts (and, with
    // selectSettings, the edit) replaced by the user's.
    virtual bool editSettingInfo(QString &name, QString &category, QString &description, MediaParams &edit,
                                 bool selectSettings) = 0;
    // Whether a preset file at the path may be replaced.
    virtual bool confirmReplace(const QString &path, const QString &name) = 0;
    // A Yes/No question; true for Yes.
    virtual bool confirm(const QString &question) = 0;
    virtual void critical(const QString &message) = 0;
    virtual void warning(const QString &message) = 0;
    virtual void information(const QString &message) = 0;
    // A folder the user picks, starting at `startFolder`; empty when cancelled.
    virtual QString chooseFolder(const QString &startFolder) = 0;
};
