/*
 * Two folders are picked in dialogs and compared on a worker thread, and the resulting text is
 * shown in a window of its own. The report fills one slot per file name of the first folder in a
 * parallel loop and strikes each of those names from the second folder's list; what is left there
 * is appended afterwards. Names in both folders go through a pair comparison that reads both
 * images, measures their colour difference and writes a picture of it. Widgets are used only by
 * the calling thread, before the worker starts and after it has finished.
 */
#include "FolderImageComparison.h"

#include "ColorSpaceConversion.h"
#include "FileTypes.h"
#include "ImageIO2.h"
#include "LvMessageBox.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFutureWatcher>
#include <QGuiApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QTextEdit>
#include <QtConcurrent>

#include <vector>

namespace {

const char kSeparator[] = " , ";
const char kLineEnd[] = " \n";

QString line(const QStringList& fields)
{
    return fields.join(QLatin1String(kSeparator)) + QLatin1String(kLineEnd);
}

// The difference picture keeps the name; a type the writers do not take is
// written as TIFF under the name with ".tiff" added, so no file claims a
// type it is not.
void writeDifference(const BFImageBuffer& picture, const QString& folder, const QString& name)
{
    int type = fileTypeForPath(name);
    // The folder must already end in a separator, as the one from report() does. A file x.abc
    // whose type is none of the three accepted below becomes Diff_x.abc.tiff.
    QString path = folder + QStringLiteral("Diff_") + name;
    if (type != 3 && type != 4 && type != 5) {
        type = 4;
        path += QStringLiteral(".tiff");
    }
    ImageIO2::writeImageFile(picture, path, type);
}

// Returns the last field of the report line: the similarity, or NoReader, FailRead or -1 for a
// pair that could not be compared. Only a pair with a similarity leaves a difference picture.
QString comparePair(const QString& path1, const QString& path2, const QString& output, const QString& name)
{
    const std::shared_ptr<ImageIO2> reader1 = ImageIO2::create(path1);
    const std::shared_ptr<ImageIO2> reader2 = ImageIO2::create(path2);
    if (!reader1 || !reader2)
        return QStringLiteral("NoReader");
    BFImageBufferPtr first;
    BFImageBufferPtr second;
    const ReadImageOptions options;
    if (!reader1->read(first, options).Succeeded() || !reader2->read(second, options).Succeeded() || !first ||
        !second)
        return QStringLiteral("FailRead");
    float mean = 0, above1 = 0, above2 = 0, above3 = 0;
    const BFImageBufferPtr picture = ColorSpaceConversion::instance().CIELAB_DeltaE_1976(
        *first, *second, nullptr, nullptr, &mean, 0.1f, 2.0f, 4.0f, 20.0f, &above1, &above2, &above3, true);
    if (!picture)
        return QStringLiteral("-1");
    // above2 is a fraction, so 0.25 gives 75 and the field reads 75.00.
    const float similarity = 100.0f - 100.0f * above2;
    writeDifference(*picture, output, name);
    return QString::number(double(similarity), 'f', 2);
}

} // namespace

QString FolderImageComparison::report(const QString& folder1, const QString& folder2)
{
    // Only plain files directly in the folder are listed, so the ImageDiff folder created below
    // does not enter a later report.
    const QStringList names1 = QDir(folder1).entryList(QDir::Files, QDir::NoSort);
    QStringList names2 = QDir(folder2).entryList(QDir::Files, QDir::NoSort);
    const QString output = folder1 + QDir::separator() + QStringLiteral("ImageDiff") + QDir::separator();
    QDir().mkpath(output);
    QString text = QStringLiteral("FileName,inFolder1,inFolder2,Similarity") + QLatin1String(kLineEnd);
    // Sized before the loop: each thread writes only its own element, which needs no lock and
    // keeps the listing order whichever pair ends first.
    std::vector<QString> lines(size_t(names1.size()));
    QMutex namesLock;
#pragma omp parallel for schedule(static)
    for (int i = 0; i < names1.size(); ++i) {
        const QString& name = names1[i];
        const QString path1 = folder1 + QDir::separator() + name;
        const QString path2 = folder2 + QDir::separator() + name;
        if (!QFile::exists(path2)) {
            lines[size_t(i)] = line({name, QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("0")});
        } else {
            lines[size_t(i)] = line({name, QStringLiteral("1"), QStringLiteral("1"), comparePair(path1, path2, output, name)});
        }
        // The slow comparison above runs unlocked; only the change to the shared list is
        // serialized.
        QMutexLocker locker(&namesLock);
        names2.removeAll(name);
    }
    for (const QString& entry : lines)
        text += entry;
    for (const QString& name : qAsConst(names2))
        text += line({name, QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("0")});
    return text;
}

void FolderImageComparison::chooseAndCompare(QWidget* parent)
{
    const auto chosen = [] {
        QFileDialog dialog;
        dialog.setFileMode(QFileDialog::Directory);
        // A developer's tool: Qt's own dialog, the same on every desktop.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
    };
    const auto refuse = [parent] {
        LvMessageBox::information(parent, QString(), QStringLiteral("Select exactly two directories"),
                                  QMessageBox::Ok, QMessageBox::NoButton);
    };
    // A cancelled first dialog gives an empty list and ends in the message below, while a single
    // folder leads to a second dialog.
    QStringList folders = chosen();
    if (folders.size() == 1) {
        const bool firstExists = QDir(folders.first()).exists();
        const QStringList more = chosen();
        if (!firstExists || more.isEmpty()) {
            refuse();
            return;
        }
        folders << more.first();
    }
    if (folders.size() != 2 || !QDir(folders[0]).exists() || !QDir(folders[1]).exists()) {
        refuse();
        return;
    }
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    auto* watcher = new QFutureWatcher<QString>;
    // Connected before setFuture, so even a very quick run is noticed. The handler undoes the wait
    // cursor, and the watcher, which has no parent, deletes itself there.
    QObject::connect(watcher, &QFutureWatcher<QString>::finished, watcher, [watcher] {
        QGuiApplication::restoreOverrideCursor();
        auto* shown = new QTextEdit;
        shown->setObjectName(QStringLiteral("folderComparisonReport"));
        shown->setAttribute(Qt::WA_DeleteOnClose);
        shown->setMinimumSize(400, 700);
        shown->setStyleSheet(QStringLiteral("QLabel { background-color : black; color : white; }"));
        shown->setPlainText(watcher->result());
        shown->show();
        watcher->deleteLater();
    });
    // The folder names are copied into the task, so it does not depend on this function's locals.
    watcher->setFuture(QtConcurrent::run(&FolderImageComparison::report, folders[0], folders[1]));
}

void doImageComparison(QWidget* parent)
{
    FolderImageComparison::chooseAndCompare(parent);
}
