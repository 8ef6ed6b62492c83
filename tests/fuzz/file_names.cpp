// File names as the file system holds them: any bytes. Each keeps its bytes
// through the file name codec and its QString, and the log's form of the
// name holds no control character.
#include "FileNameCodec.h"
#include "FuzzSupport.h"
#include "LogLineText.h"

#include <QFile>

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    FuzzSupport::initialize();
    FileNameCodec::installForLocale();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray name = FuzzSupport::bytesOf(data, size);
    const QString text = QFile::decodeName(name);
    if (QFile::encodeName(text) != name)
        std::abort();
    const std::string logged = LogLineText::escaped(text.toUtf8().toStdString());
    size_t end = logged.size();
    while (end > 0 && logged[end - 1] == '\n')
        --end;
    for (size_t i = 0; i < end; ++i) {
        const unsigned char byte = static_cast<unsigned char>(logged[i]);
        if (byte < 0x20 || byte == 0x7F)
            std::abort();
    }
    return 0;
}
