/*
 * Checks on disk, at the moment of the call, whether exports can go to the folder.
 */
#include "DestinationSettings.h"

#include <QFileInfo>
#include <QMessageBox>

bool DestinationSettings::validate(const QString& context, bool flag, QWidget* parent) const
{
    Q_UNUSED(context);
    Q_UNUSED(flag);
    const QFileInfo info(folder);
    if (!folder.isEmpty() && info.isDir() && info.isWritable())
        return true;
    // Without a parent the check is silent and the caller just gets false.
    if (parent) {
        const QString text = folder.isEmpty() ? QStringLiteral("No destination folder is set.")
                                              : QStringLiteral("The folder \"%1\" is missing or cannot be written to.").arg(folder);
        QMessageBox::warning(parent, QStringLiteral("Destination"), text);
    }
    return false;
}
