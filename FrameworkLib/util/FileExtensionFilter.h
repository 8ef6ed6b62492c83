#pragma once

#include <QSet>
#include <QString>

// Which files a folder listing passes on, by extension (lower case, no dot).
class FileExtensionFilter
{
public:
    // With the process-wide set of supported extensions.
    explicit FileExtensionFilter(bool acceptAll);
    FileExtensionFilter(bool acceptAll, const QSet<QString>& extensions);

    // True for everything when acceptAll is set; otherwise false for an empty
    // extension, else whether its lower-case form is listed.
    bool accepts(const QString& extension) const;

    // The supported extensions, registered once at start-up by the code that
    // knows the file types; empty until then.
    static QSet<QString> supportedExtensions();
    static void setSupportedExtensions(const QSet<QString>& extensions);

    bool acceptAll = false;
    QSet<QString> extensions;
};
