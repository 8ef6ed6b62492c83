// The photo-sharing service's replies as the client reads them: any body
// gives either its elements or an error, never both, and never a crash.
#include "QtFlickrPrivate.h"

#include <QCoreApplication>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz";
    static char* argv[] = {name, nullptr};
    static QCoreApplication* app = new QCoreApplication(argc, argv);
    (void)app;
    static amplon::QtFlickrPrivate* client = new amplon::QtFlickrPrivate(nullptr, QStringLiteral("k"), QStringLiteral("s"));
    QMap<QString, QString> const wanted{{QStringLiteral("photoset"), QStringLiteral("id,,title")},
                                        {QStringLiteral("title"), QString()},
                                        {QStringLiteral("user"), QStringLiteral("username")},
                                        {QStringLiteral("photoid"), QString()}};
    amplon::QtfResponse elements;
    amplon::QtfError const error =
        client->readReply(QByteArray::fromRawData(reinterpret_cast<const char*>(data), int(size)), wanted, elements);
    if ((error.code == 1002) && !elements.isEmpty())
        std::abort();
    return 0;
}
