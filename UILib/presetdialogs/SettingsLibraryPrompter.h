#pragma once

#include "SettingsPrompter.h"

#include <QObject>
#include <QPointer>

#include <functional>

class SettingsManager;
class QWidget;

// Answers the settings library's questions with the program's dialogs: the
// edit preset dialog for a preset's details, message boxes for questions and
// messages, and the folder dialog. Its dialogs are parented to the window.
class SettingsLibraryPrompter : public QObject, public SettingsPrompter
{
    Q_OBJECT

public:
    // The library gives the categories offered; the window parents dialogs.
    SettingsLibraryPrompter(SettingsManager* library, QWidget* window, QObject* parent = nullptr);

    // A changed text replaces the edit's texts of every language; with
    // selectSettings the edit is reduced to the adjustments chosen.
    bool editSettingInfo(QString& name, QString& category, QString& description, MediaParams& edit,
                         bool selectSettings) override;
    bool confirmReplace(const QString& path, const QString& name) override;
    bool confirm(const QString& question) override;
    void critical(const QString& message) override;
    void warning(const QString& message) override;
    void information(const QString& message) override;
    QString chooseFolder(const QString& startFolder) override;
    // The file-type code of the image the window shows (0 when none), by
    // which the adjustments chosen for a new preset settle automatic lens
    // corrections; the window sets it.
    void setImageFileType(std::function<int()> query) { m_imageFileType = std::move(query); }

private:
    QPointer<SettingsManager> m_library;
    QPointer<QWidget> m_window;
    std::function<int()> m_imageFileType;
};
