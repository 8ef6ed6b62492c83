/*
 * Checks the row order FileSystemProxyModel gives the children of one folder: the volumes folder
 * comes first, the other names follow without regard to case, and a hidden folder is missing.
 */
#include "FileSystemProxyModel.h"

#include "WaitFor.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFileSystemModel>
#include <QTemporaryDir>

TEST(FileSystemProxyModel, VolumesFirstHiddenFoldersLeftOut)
{
    QTemporaryDir root;
    const QDir dir(root.path());
    ASSERT_TRUE(dir.mkdir("beta") && dir.mkdir("Alpha") && dir.mkdir(".hidden") && dir.mkdir(".volumes"));
    auto* source = new QFileSystemModel;
    source->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Hidden);
    // The proxy is a child of its source model.
    auto* model = new FileSystemProxyModel(source);
    FileSystemProxyModel& proxy = *model;
    proxy.setVolumesPath(QFileInfo(dir.filePath(".volumes")).canonicalFilePath());
    const QModelIndex parent = source->setRootPath(root.path());
    // QFileSystemModel reads folders on a worker thread, so the rows arrive later; the source
    // counts all four, hidden ones included.
    ASSERT_TRUE(waitFor([&] { return source->rowCount(parent) == 4; }));
    proxy.invalidate();
    const QModelIndex proxyParent = proxy.mapFromSource(parent);
    QStringList names;
    for (int i = 0; i < proxy.rowCount(proxyParent); ++i)
        names.append(proxy.index(i, 0, proxyParent).data().toString());
    EXPECT_EQ(names, (QStringList{".volumes", "Alpha", "beta"}));
    delete source;
}
