#pragma once

#include "MediaItemsQuery.h"

#include <QDialog>
#include <QSet>
#include <QStringList>

class QLabel;
class QLineEdit;
class LvPushButton;

// Asks for a collection name and a typed or pasted list of file names, and
// turns the list into a smart-collection query matching any of the files.
// OK waits for a usable name and at least one file name.
class FileListSmartCollectionDialog : public QDialog
{
    Q_OBJECT

public:
    explicit FileListSmartCollectionDialog(QWidget* parent = nullptr);

    // Runs the dialog; true when the user accepted. The name is made unique
    // among the existing ones (letter case ignored) with " (n)".
    static bool getFileListCollection(const QSet<QString>& existingNames, QString& name, MediaItemsQuery& query,
                                      QWidget* parent = nullptr);

    // The list cut into file names: runs of ",", ";" and ":" separate, and so
    // does white space after a supported extension.
    static QStringList splitFileList(const QString& text);
    // One term per name: the whole file name when it has a '.', else a part of it.
    static MediaItemsQuery queryFor(const QStringList& names, const QString& name);
    static QString uniqueName(const QString& name, const QSet<QString>& existingNames);
    // Empty when the name can be a collection's; otherwise why not.
    static QString nameProblem(const QString& name);

    QLineEdit* nameEdit() const { return m_name; }
    QLineEdit* fileListEdit() const { return m_fileList; }
    LvPushButton* okButton() const { return m_ok; }
    QString information() const;

private:
    void updateOk();

    QLineEdit* m_name = nullptr;
    QLineEdit* m_fileList = nullptr;
    QLabel* m_information = nullptr;
    LvPushButton* m_ok = nullptr;
};
