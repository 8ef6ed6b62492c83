/*
 * Lets the user pick a folder in a single dialog that starts in the last chosen one, and announces
 * the choice through folderChosen.
 */
#include "FolderOpener.h"

#include <QDir>
#include <QFileDialog>
#include <QSettings>
#include <QWidget>

namespace {

const char kLastFolderKey[] = "FolderOpener/LastFolder";

} // namespace

FolderOpener::FolderOpener(QWidget* window) : QObject(window), window_(window)
{
}

void FolderOpener::open()
{
    // A second call while the dialog exists brings it to the front instead of creating another.
    if (dialog_) {
        dialog_->raise();
        dialog_->activateWindow();
        return;
    }
    // Until a folder has been stored, the dialog starts in the home directory.
    const QString last = QSettings().value(QLatin1String(kLastFolderKey)).toString();
    auto* dialog = new QFileDialog(window_, tr("Open Folder"), last.isEmpty() ? QDir::homePath() : last);
    dialog->setObjectName(QStringLiteral("openFolderDialog"));
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setAcceptMode(QFileDialog::AcceptOpen);
    dialog->setLabelText(QFileDialog::Accept, tr("Open"));
    connect(dialog, &QFileDialog::fileSelected, this, [this](const QString& folder) {
        if (folder.isEmpty())
            return;
        // Stored before the signal goes out, so directly connected slots already find the new
        // folder in the settings.
        QSettings().setValue(QLatin1String(kLastFolderKey), folder);
        emit folderChosen(folder);
    });
    dialog_ = dialog;
    // open(), not exec(): the window's event loop goes on while it shows.
    dialog->open();
}
