/*
 * Supplies the addresses of the help pages, letting a translation replace each one. Every getter
 * passes its English literal to one helper, which looks up the translation and keeps it only if it
 * passes the same public check that other callers can use.
 */
#include "HelpPageAddresses.h"

#include "LogToConsole.h"

#include <QCoreApplication>
#include <QUrl>

namespace {

// The translation of an English address when it is a web page, else the
// English address.
QString checkedAddress(const char* english)
{
    // With no translation found, translate returns the English text itself, which then passes the
    // check.
    const QString translated = QCoreApplication::translate("BaseGraphicsApplication", english);
    if (HelpPageAddresses::isWebPage(QUrl(translated)))
        return translated;
    LogToConsole(QStringLiteral("[Warning] - HelpPageAddresses: the translated help address \"%1\" is not an https "
                                "address; the English page %2 is used").arg(translated, QLatin1String(english)));
    return QLatin1String(english);
}

} // namespace

bool HelpPageAddresses::isWebPage(const QUrl& url)
{
    return url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty();
}

QString HelpPageAddresses::support()
{
    // The macro only marks the literal for extraction. Its context must equal the one in
    // checkedAddress, or the translation is not found.
    return checkedAddress(QT_TRANSLATE_NOOP("BaseGraphicsApplication", "https://www.lumivanesoftware.com/support"));
}

QString HelpPageAddresses::tutorials()
{
    return checkedAddress(QT_TRANSLATE_NOOP("BaseGraphicsApplication", "https://www.lumivanesoftware.com/tutorials"));
}

QString HelpPageAddresses::keyboardShortcuts()
{
    return checkedAddress(
        QT_TRANSLATE_NOOP("BaseGraphicsApplication", "https://www.lumivanesoftware.com/help/keyboard-shortcuts"));
}

QString HelpPageAddresses::manual()
{
    return checkedAddress(QT_TRANSLATE_NOOP("BaseGraphicsApplication", "https://www.lumivanesoftware.com/help/manual"));
}

QString HelpPageAddresses::captureTimeFormats()
{
    return checkedAddress(
        QT_TRANSLATE_NOOP("BaseGraphicsApplication", "https://www.lumivanesoftware.com/help/capture-time-formats"));
}

QString HelpPageAddresses::selecting()
{
    return checkedAddress(QT_TRANSLATE_NOOP("BaseGraphicsApplication", "https://www.lumivanesoftware.com/help/selecting"));
}
