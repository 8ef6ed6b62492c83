/*
 * Tests the naming template before an export, with a warning box when there is a parent.
 */
#include "FileNamingSettings.h"

#include <QMessageBox>

bool FileNamingSettings::validate(const QString& context, bool allowEmpty, QWidget* parent) const
{
    Q_UNUSED(context);
    // A template of spaces alone counts as empty.
    if (allowEmpty || !namingTemplate.trimmed().isEmpty())
        return true;
    if (parent)
        QMessageBox::warning(parent, QStringLiteral("Empty Naming Template"),
                             QStringLiteral("Please enter a naming template for the exported files."));
    return false;
}
