/*
 * Turns a typed name into a rename, a no-op or a refusal, putting the old extension back where the
 * typed name drops it.
 */
#include "FileRenameRule.h"

#include "FileTypes.h"

#include <QCoreApplication>

namespace {

// From the last "." on; a name without one has no extension.
QString extensionOf(const QString& name)
{
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    // A leading dot starts no extension: ".profile" gives an empty string, "a.b.jpg" gives ".jpg".
    return dot > 0 ? name.mid(dot) : QString();
}

} // namespace

bool FileRenameRule::sameName(const QString& a, const QString& b)
{
    return a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

FileRenameRule::Outcome FileRenameRule::apply(const QString& current, const QString& typed, QString* result,
                                              QString* reason)
{
    const QString name = typed.trimmed();
    if (name.isEmpty() || sameName(name, current))
        return Unchanged;
    if (name == QLatin1String(".") || name == QLatin1String("..") || name.contains(QLatin1Char('/'))
        || name.contains(QLatin1Char('\\')) || name.contains(QChar(0))) {
        if (reason)
            *reason = QCoreApplication::translate("FileRenameRule", "\"%1\" is not a file name.").arg(name);
        return Refused;
    }
    // With "a.jpg" as the current name, "b" becomes "b.jpg", and "b.txt" becomes "b.txt.jpg"
    // unless the two extensions count as equivalent.
    QString renamed = name;
    const QString oldExtension = extensionOf(current);
    if (!oldExtension.isEmpty() && !extensionsEquivalent(oldExtension, extensionOf(name)))
        renamed += oldExtension;
    // Typing "a" for "a.jpg" ends here, once the extension is back on.
    if (sameName(renamed, current))
        return Unchanged;
    *result = renamed;
    return Rename;
}
