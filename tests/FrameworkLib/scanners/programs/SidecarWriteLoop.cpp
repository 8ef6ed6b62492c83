// Writes the sidecar of one image again and again with the program's sidecar
// writer, its title alternating between a long run of 'A' and one of 'B',
// and prints "written N" after each write, until it is killed. The one
// argument is the image's path; the item is the same in every run.
#include "ImageMediaItem.h"
#include "ImageMediaItemMetadata.h"
#include "SidecarWriter.h"
#include "XMPLibInitContainer.h"

#include <QCoreApplication>

#include <cstdio>
#include <memory>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s IMAGE\n", argv[0]);
        return 2;
    }
    XMPLibInitContainer xmp;
    auto item = std::make_shared<ImageMediaItem>(QUuid(QStringLiteral("{5f0c2d3e-0000-4000-8000-00000000c0de}")), 3,
                                                 1, QSize(40, 30));
    item->setFilePath(FilePathString(QString::fromLocal8Bit(argv[1])));
    item->mediaFile().setHash(QUuid(QStringLiteral("{5f0c2d3e-0000-4000-8000-0000000000aa}")));

    // The program's composition and atomic write, of the item as it is here.
    SidecarWriter writer(
        nullptr, [](const MediaItemPtr& handed, bool*) { return VirtualMediaItem(MediaList{handed}); },
        SidecarWriter::composeSidecar);
    writer.queue().setInterval(1, 60000);
    writer.start();
    for (int n = 0;; ++n) {
        ImageMediaItemMetadata values;
        values.title = QString(200000, QLatin1Char(n % 2 ? 'B' : 'A'));
        item->setMetadata(values);
        writer.enqueue(1, {item});
        writer.requestDump({}, true);
        std::printf("written %d failures %d\n", n, writer.failureCount());
        std::fflush(stdout);
    }
}
