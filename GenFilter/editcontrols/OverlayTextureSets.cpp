/*
 * Turns a folder of source images into overlay sets, one image at a time. run asks for the folder
 * and shows the result; process creates Processed and joins the texts that processOne returns for
 * the files, so one bad image doesn't stop the rest. processOne decodes the image, derives the
 * base name and writes the four files, adding a line to the report for each that fails. An empty
 * report therefore means success, and also a folder without files.
 */
#include "OverlayTextureSets.h"

#include "CheckedSaveFile.h"
#include "LvMessageBox.h"
#include "MediaParams.h"
#include "SharedFolderLinks.h"
#include "SingleLayer.h"
#include "TextureDef.h"

#include <QDir>
#include <QFileDialog>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

#include <algorithm>

namespace {

// Written whole in the folder the user chose, never through another user's
// link there (CheckedSaveFile).
bool writeImage(const QImage& image, const QString& path, const char* format, QString& report, const QString& name)
{
    CheckedSaveFile file(path);
    file.setChosenByUser();
    if (!file.open(QIODevice::WriteOnly)) {
        report += QStringLiteral("Couldn't write %1: %2\n").arg(name, file.errorString());
        return false;
    }
    QImageWriter writer(&file, format);
    if (qstrcmp(format, "jpg") == 0)
        writer.setQuality(100);
    if (!writer.write(image)) {
        report += QStringLiteral("Couldn't write %1: %2\n").arg(name, writer.errorString());
        // Given up here, so a half encoded image isn't committed under the final name.
        file.cancelWriting();
        return false;
    }
    if (file.commit())
        return true;
    report += QStringLiteral("Couldn't write %1: %2\n").arg(name, file.errorString());
    return false;
}

}  // namespace

OverlayTextureSets::OverlayTextureSets(int layerKey)
    : layerKey_(layerKey)
    , kindName_(TextureDef::kindNameForKey(layerKey))
{
    // run calls both functions without testing them, so a replacement has to be callable: an empty
    // std::function throws.
    inform = [](const QString& text) { LvMessageBox::information(nullptr, QString(), text, LvMessageBox::Ok); };
    chooseFolder = [] {
        return QFileDialog::getExistingDirectory(nullptr, QStringLiteral("Find Folder with original images"),
                                                 QString(),
                                                 QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    };
}

QString OverlayTextureSets::setName(const QString& fileName)
{
    // "old_paper_RGB.v2.jpg" is cut to "old_paper_RGB", lowered and stripped to "old_paper", and
    // becomes "Old_paper", since only blanks separate words.
    QString base = fileName.section(QLatin1Char('.'), 0, 0).toLower();
    base.remove(QStringLiteral("_rgb"));
    QStringList words = base.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (QString& word : words)
        word[0] = word.at(0).toUpper();
    return words.join(QLatin1Char(' '));
}

void OverlayTextureSets::run() const
{
    inform(QStringLiteral("Processing %1 overlays  \nFor each image in the folder, we will create 3 images.  An RGB "
                          "image, and alpha image and a thumbnail with alpha image, as well as a r1o file.\nFiles "
                          "will be written to a Processed folder inside the selected folder")
               .arg(kindName_));
    QString const folder = chooseFolder();
    inform(folder.isEmpty() ? QStringLiteral("No folder selected") : process(folder));
}

QString OverlayTextureSets::process(const QString& folder) const
{
    QDir const dir(folder);
    // Never made or entered through another user's link.
    QString refused;
    if (!SharedFolderLinks::makeFolder(dir.filePath(QStringLiteral("Processed")), &refused)) {
        // A refusal comes with its reason. Either way no image is read, as there is nowhere to
        // write.
        if (!refused.isEmpty())
            return QStringLiteral("Couldn't create the folder Processed in %1: %2\n")
                .arg(folder, SharedFolderLinks::refusal(refused));
        return QStringLiteral("Couldn't create the folder Processed in %1\n").arg(folder);
    }
    QString report;
    // Files only, so the Processed folder isn't taken for a source on a second run.
    for (QString const& entry : dir.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name))
        report += processOne(folder, entry);
    return report.isEmpty() ? QStringLiteral("All done no problems") : report;
}

QString OverlayTextureSets::processOne(const QString& folder, const QString& fileName) const
{
    QString const source = QDir(folder).filePath(fileName);
    QImageReader reader(source);
    if (!reader.canRead())
        return QStringLiteral("Couldn't create reader for %1\n").arg(fileName);
    QImage const read = reader.read();
    // A file whose format was recognised can still be damaged further on, so the decoded image is
    // tested too.
    if (read.isNull())
        return QStringLiteral("Couldn't open %1\n").arg(fileName);
    QString const name = setName(fileName);
    // Names such as ".png" or "_rgb.png" leave nothing for a base name.
    if (name.isEmpty())
        return QStringLiteral("Couldn't name a set for %1\n").arg(fileName);
    // Every depth the reader gives (8 or 16 bits, grey or colour) becomes
    // 8-bit RGB with alpha; an image without alpha gets an opaque one.
    QImage const working = read.convertToFormat(QImage::Format_ARGB32);
    QString const out = QDir(folder).filePath(QStringLiteral("Processed")) + QLatin1Char('/') + name;
    QString report;
    writeImage(working.convertToFormat(QImage::Format_RGB888), out + QStringLiteral("_rgb.jpg"), "jpg", report,
               fileName);
    // Alpha8 and Grayscale8 both hold one byte per pixel, so the alpha values can be relabelled as
    // grey without converting them.
    QImage alpha = working.convertToFormat(QImage::Format_Alpha8);
    alpha.reinterpretAsFormat(QImage::Format_Grayscale8);
    writeImage(alpha, out + QStringLiteral("_alpha.jpg"), "jpg", report, fileName);
    // 400 x 300 gives the factor 0.25 and a thumbnail of 100 x 75; 50 x 40 stays as it is. For
    // 3000 x 10 the height would round to 0, so each side is at least 1.
    double const factor = std::min(1.0, std::min(100.0 / working.width(), 100.0 / working.height()));
    QSize const thumbSize(std::max(1, qRound(working.width() * factor)), std::max(1, qRound(working.height() * factor)));
    // Asked of the image as read, because working has an alpha channel in any case.
    QImage const thumbnail = read.hasAlphaChannel() ? working : working.convertToFormat(QImage::Format_RGB32);
    writeImage(thumbnail.scaled(thumbSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation),
               out + QStringLiteral("_thumb.png"), "png", report, fileName);

    SingleLayer layer;
    layer.clear();
    // Stored without a folder: the picture lies beside the .r1o file.
    layer.setFilePath(name + QStringLiteral("_rgb.jpg"));
    // The texture browser lists 2 as "Screen (Lighter)".
    layer.blendMode = 2;
    MediaParams settings;
    settings.setValue(layerKey_, layer.toString());
    settings.setSettingInfo(name, kindName_, QString());
    CheckedSaveFile file(out + QStringLiteral(".r1o"));
    file.setChosenByUser();
    // Stops at the first step that fails, so nothing is committed after a failed write.
    if (!file.open(QIODevice::WriteOnly) || file.write(settings.toXmlString(true, kindName_, false).toUtf8()) < 0 ||
        !file.commit())
        report += QStringLiteral("Couldn't write %1.r1o: %2\n").arg(name, file.errorString());
    return report;
}
