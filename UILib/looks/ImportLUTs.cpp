/*
 * Loads a batch of LUT files in the background and gathers the names, category and colour space
 * they are to be imported with. Each result is appended to six parallel lists; when the last is
 * in, chooseColorSpace sets the picklist from the detected spaces, and colorSpaces later turns
 * that choice back into one value per file. computeId_ is -1 except while a load runs.
 */
#include "ImportLUTs.h"

#include "BackgroundComputation.h"
#include "BusyWidget.h"
#include "LookImportForm.h"
#include "PicklistWidget.h"

#include <QFileInfo>
#include <QPushButton>
#include <QSet>

ImportLUTs::ImportLUTs(const QStringList& categories, const QStringList& files, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , categories_(categories)
    , files_(files)
{
    setObjectName(QStringLiteral("ImportLUTs"));
    setWindowTitle(tr("Import LUTs"));
    resize(500, 389);
    setMinimumSize(500, 350);
    form_ = new LookImportForm(this, objectName(), QStringLiteral("LUTTable"), categories_, tr("My LUTs"));
    // The row helper creates the picklist and stores it in the member passed to it, so items can
    // be added only after these two calls.
    form_->addPicklistRow(tr("Color Space:"), colorSpacePicklist_, "colorSpace");
    QWidget* interpolationRow = form_->addPicklistRow(tr("Interpolation Method:"), interpolationMethodPicklist_, "interpolationMethod");
    colorSpacePicklist_->addItem(tr("sRGB"), ColorManager::kSRGB);
    colorSpacePicklist_->addItem(tr("Adobe RGB (1998)"), ColorManager::kAdobeRGB);
    colorSpacePicklist_->addItem(tr("ProPhoto RGB"), ColorManager::kProPhotoRGB);
    colorSpacePicklist_->setCurrentIndex(2);
    interpolationMethodPicklist_->addItem(tr("Tetrahedral"), 1);
    interpolationMethodPicklist_->addItem(tr("Trilinear"), 0);
    interpolationRow->hide();
    connect(form_->importButton, &QPushButton::clicked, this, &ImportLUTs::onImportClicked);
    form_->restoreGeometry();
    loadFiles();
}

ImportLUTs::~ImportLUTs()
{
    // As the load's callbacks write to this dialog, it is cancelled before anything is torn down.
    if (computeId_ != -1)
        BackgroundComputation::cancel(computeId_);
    computeId_ = -1;
    form_->saveGeometry();
}

ImportLUTs::LUTLoadResult ImportLUTs::loadFile(const QString& path)
{
    LUTLoadResult result;
    result.lut = std::make_shared<CubeLUT>();
    const QFileInfo info(path);
    // Size and file type are checked before the reader is given the path; a folder or an oversized
    // file gets the same state as a failed read.
    if (!info.isFile() || info.size() > kMaxFileBytes) {
        result.state = CubeLUT::ReadFailed;
        return result;
    }
    result.state = result.lut->readCubeFile(path);
    if (result.state != CubeLUT::OK)
        return result;
    result.title = QString::fromUtf8(result.lut->title);
    result.colorSpace = result.lut->colorSpaceFromComments();
    result.dimensions = result.lut->dimensions;
    result.size = int(result.lut->size());
    return result;
}

void ImportLUTs::loadFiles()
{
    computeId_ = form_->loadFiles<LUTLoadResult>(
        QStringLiteral("ImportLUTs::loadFiles"), files_, &ImportLUTs::loadFile,
        [this](const LUTLoadResult& result) {
            titles_.append(result.title);
            luts_.append(result.lut);
            states_.append(result.state);
            colorSpaces_.append(result.colorSpace);
            dimensions_.append(result.dimensions);
            sizes_.append(result.size);
            return result.state == CubeLUT::OK;
        },
        [this] {
            // The colour space is settled before the id is cleared, so isLoading stays true until
            // the picklist has its final choice.
            chooseColorSpace();
            computeId_ = -1;
        });
}

void ImportLUTs::chooseColorSpace()
{
    // The set drops duplicates: detected spaces A, A, A leave one value, which is looked up in the
    // list, while A, B, A leave two and add the As Detected entry.
    const QSet<int> distinct(colorSpaces_.begin(), colorSpaces_.end());
    if (distinct.size() == 1) {
        const int index = colorSpacePicklist_->findData(*distinct.begin());
        // Wide Gamut RGB has no entry: ProPhoto RGB stays.
        if (index >= 0)
            colorSpacePicklist_->setCurrentIndex(index);
        return;
    }
    colorSpacePicklist_->addItem(tr("As Detected"), kAsDetected);
    colorSpacePicklist_->setCurrentIndex(colorSpacePicklist_->count() - 1);
}

QList<int> ImportLUTs::colorSpaces() const
{
    const int chosen = colorSpacePicklist_->currentData().toInt();
    if (chosen == kAsDetected)
        return colorSpaces_;
    // With three files and one chosen space, the result is that space three times, matching the
    // other lists by index.
    QList<int> repeated;
    for (int i = 0; i < colorSpaces_.size(); ++i)
        repeated.append(chosen);
    return repeated;
}

int ImportLUTs::interpolationMethod() const
{
    return interpolationMethodPicklist_->currentData().toInt();
}

void ImportLUTs::onImportClicked()
{
    if (form_->validateInput())
        accept();
}

QString ImportLUTs::chosenCategory() const
{
    return form_->chosenCategory();
}

QStringList ImportLUTs::names() const
{
    return form_->names();
}
