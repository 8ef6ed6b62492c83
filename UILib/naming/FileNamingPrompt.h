#pragma once

#include <QDialog>

#include <functional>
#include <memory>

class DestinationSettings;
class FileNamingSettings;
class ImageMediaItem;
class QBoxLayout;
class QLineEdit;
class QWidget;

// Asks, when a run starts, for what its naming and destination leave to the
// user: the folder of a destination that asks for it ("Browse For Folder")
// and the texts of custom-text components marked to be prompted. The
// answers go into the settings objects themselves.
class FileNamingPrompt : public QDialog
{
    Q_OBJECT

public:
    // Clears the previous answers, asks for the folder and, when a template
    // still has an unanswered prompt, runs the dialog. False when a settings
    // object is missing or the user cancelled. fileFormat is the output
    // file type code (0: files keep their own extension).
    static bool prompt(const ImageMediaItem& item, bool promptFileNaming, FileNamingSettings* fileNaming,
                       DestinationSettings* destination, int fileFormat, QWidget* parent);

    FileNamingPrompt(const ImageMediaItem& item, bool promptFileNaming, FileNamingSettings* fileNaming,
                     DestinationSettings* destination, int fileFormat, QWidget* parent);
    ~FileNamingPrompt() override;

    // Who answers the folder question and who runs the dialog; the file
    // dialog and exec unless set (tests set both).
    using FolderChooser = std::function<QString(QWidget* parent, const QString& caption, const QString& start)>;
    using DialogRunner = std::function<int(FileNamingPrompt& dialog)>;
    static void setFolderChooser(FolderChooser chooser);
    static void setDialogRunner(DialogRunner runner);

    // The fields of the rows, destination rows first.
    QList<QLineEdit*> fields() const;

public slots:
    void accept() override;

private:
    QWidget* promptRow(FileNamingSettings& settings, bool subfolder);
    // Writes the fields of one holder's rows back into their templates.
    void writeBack(QBoxLayout* rows, const QList<FileNamingSettings*>& templates);

    std::shared_ptr<ImageMediaItem> m_item;
    bool m_promptFileNaming;
    FileNamingSettings* m_fileNaming;
    DestinationSettings* m_destination;
    int m_fileFormat;
    QWidget* m_settingsHolder = nullptr;
    QWidget* m_destinationHolder = nullptr;
    QWidget* m_fileNamingHolder = nullptr;
    QBoxLayout* m_destinationPromptLayout = nullptr;
    QBoxLayout* m_fileNamingPromptLayout = nullptr;
};
