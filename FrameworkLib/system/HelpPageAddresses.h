#pragma once

#include <QString>

class QUrl;

// The maker's help pages. Each address is translatable (context
// "BaseGraphicsApplication"), so that a translation can send its readers to
// pages in their language; a translated address that is no https web page
// is refused with a log line and the English one is used instead. Without a
// translation or an application object the addresses are the English ones.
// Safe from any thread.
class HelpPageAddresses
{
public:
    // The one rule for an address a translation or a setting could name:
    // only an https page with a host opens, never a local file or program.
    static bool isWebPage(const QUrl& url);

    static QString support();
    static QString tutorials();
    static QString keyboardShortcuts();
    static QString manual();
    // Help on the formats of capture times in file names.
    static QString captureTimeFormats();
    // Help on selecting parts of an image.
    static QString selecting();
};
