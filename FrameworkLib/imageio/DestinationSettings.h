#pragma once

#include <QJsonObject>
#include <QList>
#include <QLocale>
#include <QObject>
#include <QPair>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

class FileNamingSettings;
class ImageMediaItem;
class QWidget;
class SequenceGenerator;

// Where output files go and what happens once they are written: a base
// folder (the source's, a standard folder, a chosen one, or one asked for at
// the start), a chain of generated subfolders (each a naming template), a
// completion action, and the card-copy options (backup copies, DNG). All
// scalar values live in one JSON object; subfolder levels are children.
//
// Settings come from presets and dialog states: reading repairs them, and
// generated subfolder names are always plain names (no "..", no separator),
// so a destination never leads out of its base folder.
class DestinationSettings : public QObject
{
    Q_OBJECT

public:
    enum DestinationBaseLocation
    {
        DestinationOriginalLocation = 0,
        DestinationStandardLocation = 1,
        DestinationOtherLocation = 2,
        DestinationPromptedLocation = 3
    };
    Q_ENUM(DestinationBaseLocation)

    enum DestinationCompletionAction
    {
        DestinationNoAction = 0,
        DestinationShowAction = 1,
        DestinationOpenWithAction = 2,
        DestinationOpenURLAction = 3
    };
    Q_ENUM(DestinationCompletionAction)

    explicit DestinationSettings(QObject* parent = nullptr);
    // Copies the subfolder levels too, so that copied output settings keep
    // where their files go.
    DestinationSettings(const DestinationSettings& other);
    DestinationSettings& operator=(const DestinationSettings& other);
    ~DestinationSettings() override;

    DestinationBaseLocation baseLocation() const;
    void setBaseLocation(DestinationBaseLocation location);
    QStandardPaths::StandardLocation standardLocation() const;
    void setStandardLocation(QStandardPaths::StandardLocation location);
    QString destinationPath() const;
    void setDestinationPath(const QString& path);
    DestinationCompletionAction completionAction() const;
    void setCompletionAction(DestinationCompletionAction action);
    QString completionApp() const;
    void setCompletionApp(const QString& app);
    QString completionURL() const;
    void setCompletionURL(const QString& url);
    bool backupCopies() const;
    void setBackupCopies(bool backupCopies);
    QString backupDirectory() const;
    void setBackupDirectory(const QString& directory);
    bool convertToDng() const;
    void setConvertToDng(bool convertToDng);
    QString promptedDestinationPath() const;
    void setPromptedDestinationPath(const QString& path);

    const QList<FileNamingSettings*>& subdirectories() const { return subdirectories_; }
    void appendSubdirectory();
    void removeSubdirectory(int index);
    void setSequenceGenerator(SequenceGenerator* generator) { generator_ = generator; }
    SequenceGenerator* sequenceGenerator() const { return generator_; }

    void toJson(QJsonObject& out) const;
    void setJson(const QJsonObject& json);

    // The folder that receives one file; nothing is created.
    QString destinationDirectory(const QString& sourceFolder, const QString& originalBase,
                                 const ImageMediaItem& item) const;
    // The generated subfolders joined by "/"; empty levels left out.
    QString subdirectoryPath(const QString& originalBase, const ImageMediaItem& item) const;
    QString description() const;
    // A new backup folder "Backup yyyy-MM-dd (n)" in the backup directory, not
    // created; "" after a warning.
    QString nextBackupDirectory(QWidget* parent) const;
    void runCompletionAction(const QStringList& paths) const;
    bool validate(const QString& prefix, bool checkCompletion, QWidget* parent);
    bool needsPrompting() const;
    bool needsMetadata() const;
    void clearPromptedValues();

    static QList<QPair<int, QString>> standardLocations();
    static QList<QPair<int, QString>> completionActions();
    static bool isValidCompletionApp(const QString& path);
    static bool isValidBackupDirectory(const QString& path);
    // Only web addresses (http, https): a URL from a shared preset must not
    // open files or start programs.
    static bool isValidCompletionURL(const QString& text);

    // The folder kept for compatibility with code that only needs where
    // files go: the destination path of a chosen folder.
    QString folder() const { return destinationPath(); }

    // How warnings reach the user; without one they are logged (and shown
    // in a message box when a parent is given).
    using Warner = void (*)(QWidget* parent, const QString& title, const QString& text);
    static void setWarner(Warner warner);

signals:
    void baseLocationChanged(DestinationSettings::DestinationBaseLocation baseLocation);
    void standardLocationChanged(QStandardPaths::StandardLocation standardLocation);
    void destinationPathChanged(QString destinationPath);
    void subdirectoryAppended();
    void subdirectoryRemoved(int index);
    void completionActionChanged(DestinationSettings::DestinationCompletionAction completionAction);
    void completionAppChanged(QString completionApp);
    void completionURLChanged(QString completionURL);
    void backupCopiesChanged(bool backupCopies);
    void backupDirectoryChanged(QString backupDirectory);
    void convertToDngChanged(bool convertToDng);
    void aboutToBeReset();
    void reset();
    void dataChanged();

private:
    void normalizeJson();
    void copyLevelsFrom(const DestinationSettings& other);
    FileNamingSettings* addLevel();
    bool setValue(const QString& key, const QJsonValue& value);

    QJsonObject json_;
    QList<FileNamingSettings*> subdirectories_;
    QLocale locale_;
    SequenceGenerator* generator_ = nullptr;
};
