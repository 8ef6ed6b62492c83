// Reads the first frame of the video named on the command line with the
// product's video reader and prints "WIDTHxHEIGHT R,G,B" of the pixel a quarter
// of the way across its middle row;
// exit code 1 when it cannot be read. Its console log goes to the home's
// log file when there is one.
#include "BFDebugUtil.h"
#include "VideoIO2.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    if (argc != 2)
        return 2;
    DebugUtil::instance().OpenConsoleLogIfExists();
    BFImageBufferPtr frame;
    VideoIO2 reader(QString::fromLocal8Bit(argv[1]));
    if (!reader.readImage(frame, ReadImageOptions()).Succeeded() || !frame)
        return 1;
    const auto* pixel = static_cast<const uint8_t*>(frame->data) + int64_t(frame->Height() / 2) * frame->rowStride
                         + int64_t(frame->Width() / 4) * 3;
    std::printf("%dx%d %d,%d,%d\n", frame->Width(), frame->Height(), pixel[0], pixel[1], pixel[2]);
    return 0;
}
