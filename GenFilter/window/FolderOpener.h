#pragma once

#include <QFileDialog>
#include <QObject>
#include <QPointer>
#include <QString>

class QWidget;

// File > Open Folder...: the program's own folder chooser (never the
// platform's, which runs a blocking loop of its own), shown window-modal
// without waiting: open() returns at once and folderChosen follows when the
// user picks a folder. The chooser lists folders on its model's own thread;
// the window takes the chosen folder over on a worker too, so the GUI thread
// never waits on the disk. The last folder chosen is where the next choice
// starts.
class FolderOpener : public QObject
{
    Q_OBJECT

public:
    explicit FolderOpener(QWidget* window);

    // Shows the chooser, or brings it forward when it is showing already.
    void open();
    // The chooser while it is open; null otherwise.
    QFileDialog* dialog() const { return dialog_; }

signals:
    void folderChosen(const QString& folder);

private:
    QWidget* window_;
    QPointer<QFileDialog> dialog_;
};
