/*
 * Renders the items to be printed in three stages, thumbnail, screen preview and printer pixels,
 * and paints the results on preview or printer pages. A layout change drops what is under way and
 * asks for the first stage again; a finished render is cropped, turned and scaled on a thread
 * pool, stored with its item, and the next stage is asked for once all items are through the
 * current one. Renders are tracked by id in pendingRenders_, with cellRenders_ marking those made
 * for a single cell, and an id no longer listed is ignored when its result arrives. A full
 * progress bar releases a print that was waiting. A PDF is painted into a temporary folder first
 * and then copied to its target.
 */
#include "PrintDialog.h"

#include "AdjustablePrintPreviewWidget.h"
#include "Analytics.h"
#include "BFImageBufferMetaType.h"
#include "BackgroundComputation.h"
#include "CheckedSaveFile.h"
#include "HiDpiPixmap.h"
#include "ImageIO2.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "ShowInShell.h"
#include "MediaCacheRequest.h"
#include "PicklistWidget.h"
#include "RenderManager.h"
#include "SharedFolderLinks.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QMutexLocker>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QStandardPaths>
#include <QTransform>

#include <algorithm>
#include <cmath>

namespace {

constexpr double kThumbnailDiagonal = 141.421;
constexpr int kPrinterColourSpace = 1000;

QSize transposedIf(bool rotated, const QSize& size)
{
    return rotated ? size.transposed() : size;
}

// The render as an image: the media cache answers with a raster, a test
// peer may answer with an image.
QImage resultImage(const QVariant& result)
{
    if (result.canConvert<QImage>())
        return result.value<QImage>();
    // A null raster or a failed conversion becomes a null image. It passes through prepareRender
    // unchanged and ends as an empty pixmap, which paintPage draws as a placeholder.
    const BFImageBufferPtr raster = result.value<BFImageBufferPtr>();
    if (!raster)
        return QImage();
    const std::shared_ptr<QImage> image = ImageIO2::toQImage(raster);
    return image ? *image : QImage();
}

} // namespace

// Works from its arguments alone. Stages 1 and 2 are sized by the screen cell and later ones by
// the printer cell; only an image that fills its cell with another aspect gets past the early
// return to the crop.
PrintDialog::CellRequest PrintDialog::cellRequest(int stage, const QSize& imageSize, bool rotated, int zoom,
                                                  double adjustment, const QSize& screenCell, const QSize& printerCell)
{
    CellRequest request;
    QSize size;
    if (stage == 1) {
        request.kind = MediaCacheRequest::BatchThumbnail;
        // Shrinks or enlarges the cell to the fixed diagonal, keeping its aspect. A 300 x 400 cell
        // has a diagonal of 500, so d is about 3.54 and the request is 85 x 113. An empty cell
        // gives d = 0 and must not be divided by.
        const double d = std::sqrt(double(screenCell.width()) * screenCell.width()
                                   + double(screenCell.height()) * screenCell.height())
                         / kThumbnailDiagonal;
        size = d > 0 ? QSize(int(std::round(screenCell.width() / d)), int(std::round(screenCell.height() / d)))
                     : screenCell;
    } else if (stage == 2) {
        request.kind = MediaCacheRequest::FullResPreview;
        size = screenCell;
    } else {
        request.kind = MediaCacheRequest::FinalRendering;
        size = printerCell;
    }
    // The render is asked for in the image's own orientation, as prepareRender makes the turn
    // afterwards: a 400 x 300 cell holding a rotated image asks for 300 x 400.
    size = transposedIf(rotated, size);
    request.targetSize = size;
    request.targetArea = QRect(QPoint(0, 0), size);
    const int iw = imageSize.width();
    const int ih = imageSize.height();
    // Aspects are compared by cross multiplication, in 64 bits so that large images can't overflow
    // and no rounding gets in: 3000 x 2000 and 600 x 400 both give 1200000 and need no crop.
    if (zoom != Fill || size.isEmpty() || imageSize.isEmpty() || qint64(iw) * size.height() == qint64(ih) * size.width())
        return request;
    // The smaller ratio decides how far the image can shrink and still cover the cell. For 3000 x
    // 2000 in 400 x 400, m is 5 and cover is 600 x 400. For 300 x 200 in the same cell, m is 0.5:
    // the image keeps its size, and the scale tells prepareRender to crop.
    const double m = std::min(double(iw) / size.width(), double(ih) / size.height());
    QSize cover(iw, ih);
    if (m < 1)
        request.scale = m;
    else
        cover = QSize(int(std::round(iw / m)), int(std::round(ih / m)));
    if (adjustment == WholeImage) {
        request.targetSize = cover;
        request.targetArea = QRect(QPoint(0, 0), cover);
        return request;
    }
    request.wholeImage = false;
    request.sourceArea = QRect(QPoint(0, 0), cover);
    QRect crop(QPoint(0, 0), size);
    crop.moveCenter(request.sourceArea.center());
    // Integer centring as the cache does it: the crop starts at half the
    // overflow.
    crop.moveTopLeft(QPoint((cover.width() - size.width()) / 2, (cover.height() - size.height()) / 2));
    // The adjustment moves the crop by a share of its margin, along the axis that overflows. With
    // a cover of 600 x 400 and a 400 x 400 cell the crop starts at 100; 0.5 moves it to 150, while
    // -1 and 1 reach the edges at 0 and 200.
    if (std::abs(adjustment) > 0.005) {
        if (crop.left() > crop.top())
            crop.translate(int(std::round(crop.left() * adjustment)), 0);
        else
            crop.translate(0, int(std::round(crop.top() * adjustment)));
    }
    request.targetArea = crop;
    return request;
}

// Runs on a pool thread, so it must keep to its arguments and not touch the dialog. A null render
// or an empty target comes back as it is, which also keeps the divisions below from meeting a
// zero.
QImage PrintDialog::prepareRender(const QImage& render, int stage, const QSize& target, bool rotated, double scale,
                                  double adjustment)
{
    QImage p = render;
    if (p.isNull() || target.isEmpty())
        return p;
    if (scale > 0.005) {
        // The image is smaller than its cell: crop it to the cell's aspect.
        const double a = double(target.height()) / target.width();
        // For a 300 x 200 image and a square target, a is 1 against 0.67, so the window is 200 x
        // 200 and starts at 50. The free width is 100; an adjustment of 1 adds half of it and puts
        // the window at the right edge.
        const bool narrower = a > double(p.height()) / p.width();
        QRect window = narrower ? QRect(0, 0, int(p.height() / a), p.height())
                                : QRect(0, 0, p.width(), int(a * p.width()));
        window.moveCenter(p.rect().center());
        if (narrower) {
            const int free = p.width() - window.width();
            window.moveLeft(int(window.left() + free * adjustment * 0.5));
        } else {
            const int free = p.height() - window.height();
            window.moveTop(int(window.top() + free * adjustment * 0.5));
        }
        p = p.copy(window);
    }
    const Qt::TransformationMode mode = stage < 3 ? Qt::FastTransformation : Qt::SmoothTransformation;
    // A quarter turn anticlockwise. It swaps width and height, so it must come before the size is
    // compared with the target.
    if (rotated)
        p = p.transformed(QTransform().rotate(-90), mode);
    // The printer's image is enlarged when it must be, never reduced.
    if (stage < 3 || (p.width() < target.width() && p.height() < target.height()))
        p = p.scaled(target, Qt::KeepAspectRatio, mode);
    return p;
}

// With live set, the geometry follows at once but the renders wait for the timer, which each
// further call starts again. Without it everything is laid out and requested now.
void PrintDialog::invalidateLayout(bool live)
{
    // Until the first show the renders of the construction stand: they are
    // asked again then, for the screen the dialog opens on.
    if (!windowHandle_)
        return;
    // Must come before the items are reset: a result of the old layout that still arrives finds
    // its id gone and can't be stored in the new one.
    cancelRenders();
    for (PrintItem& item : items_)
        item.reset();
    if (live) {
        calculateGeometry();
        layoutTimer_.start();
    } else {
        // paintPage draws placeholders in the preview for as long as this timer is active.
        layoutTimer_.stop();
        updateLayout();
    }
    preview_->updatePreviewRequested();
}

// Decides which images are turned, then starts the renders. The order counts, as the requests read
// both the geometry and the rotated flag.
void PrintDialog::updateLayout()
{
    calculateGeometry();
    const QSize cell = geometry_->cellSize();
    const bool match = matchOrientation_->isChecked();
    for (PrintItem& item : items_) {
        const QSize image = item.item ? item.item->imageSize() : QSize();
        const bool cellSquare = cell.width() == cell.height();
        const bool imageSquare = image.width() == image.height();
        const bool cellLandscape = cell.width() > cell.height();
        const bool imageLandscape = image.width() > image.height();
        // Turned only when one is landscape and the other portrait: a 400 x 300 cell turns a 2000
        // x 3000 image. A square on either side rules it out, and an entry without an item has
        // equal invalid sides, so it counts as square.
        item.rotated = match && !cellSquare && !imageSquare && cellLandscape != imageLandscape;
    }
    progressBar_->setValue(0);
    progressBar_->show();
    requestRenders();
}

// Asks for the current stage of all cells. The first item can speak for the rest because
// requestNextStage waits until they have all reached the same stage; after the third stage the
// value is 4 and nothing more is asked.
void PrintDialog::requestRenders()
{
    if (items_.isEmpty() || !renderManager_)
        return;
    const int stage = items_.first().renderStage;
    if (stage > 3)
        return;
    const int perPage = lengths_.rows() * lengths_.columns();
    const bool repeat = repeatPerPage_->isChecked();
    // A filling image also gets one uncropped preview, stored under the WholeImage key beside its
    // cropped ones.
    if (stage == 2 && zoomPicklist_->currentData().toInt() == Fill) {
        for (int i = 0; i < items_.size(); ++i) {
            double scale = 0;
            const int id = requestCellRender(stage, i, WholeImage, scale);
            pendingRenders_.insert(id, { i, WholeImage, scale });
        }
    }
    // With repeat on, 2 images and 6 cells a page make 12 cells, and cells 0 to 5 belong to image
    // 0. crops_ can hold more entries than there are images, hence the break below.
    const int cells = std::max(crops_.values().size(), repeat ? items_.size() * perPage : items_.size());
    for (int i = 0; i < cells; ++i) {
        const int image = repeat ? i / perPage : i;
        if (image >= items_.size())
            break;
        const double adjustment = crops_.value(i);
        bool pending = false;
        // Cells showing the same image with the same adjustment share one render, because the
        // pixmaps are stored by adjustment: six equal cells cost one request. Renders of single
        // cells don't count here, as they run at a stage of their own.
        for (auto it = pendingRenders_.cbegin(); it != pendingRenders_.cend() && !pending; ++it)
            pending = !cellRenders_.contains(it.key()) && it->image == image && it->adjustment == adjustment;
        if (pending)
            continue;
        double scale = 0;
        const int id = requestCellRender(stage, image, adjustment, scale);
        pendingRenders_.insert(id, { image, adjustment, scale });
    }
}

// Both callers test renderManager_ first, and both must enter the returned id in pendingRenders_,
// or the result is ignored. The scale is handed back to be kept there until prepareRender needs
// it.
int PrintDialog::requestCellRender(int stage, int image, double adjustment, double& scale)
{
    const PrintItem& item = items_.at(image);
    const CellRequest cell =
        cellRequest(stage, item.item ? item.item->imageSize() : QSize(), item.rotated,
                    zoomPicklist_->currentData().toInt(), adjustment, geometry_->screenCellSize(), geometry_->cellSize());
    scale = cell.scale;
    MediaCacheRequest request;
    request.kind = cell.kind;
    request.targetSize = cell.targetSize;
    request.wholeImage = cell.wholeImage;
    // The far edges are left + width and top + height. QRect::right() and bottom() would give one
    // less.
    const auto toIntRect = [](const QRect& r) { return IntRect(r.left(), r.top(), r.left() + r.width(), r.top() + r.height()); };
    request.targetArea = toIntRect(cell.targetArea);
    if (!cell.wholeImage)
        request.sourceArea = toIntRect(cell.sourceArea);
    request.maxChannelValue = 255;
    request.applyCurrentEdit = true;
    request.allowThumbnailData = stage == 1;
    if (stage == 3)
        request.colorSpace = kPrinterColourSpace;
    else
        request.displayProfile = displayProfile_;
    return renderManager_->requestRender(item.item, request, renderParams(item.item));
}

// Renders one cell again outside the common stages. The id goes into both tables: pendingRenders_
// lets the result in, and cellRenders_ keeps it from moving the item's stage.
void PrintDialog::rerenderCell(int cell, int stage)
{
    const int perPage = lengths_.rows() * lengths_.columns();
    // The max keeps an empty grid from causing a division by zero.
    const int image = repeatPerPage_->isChecked() ? cell / std::max(perPage, 1) : cell;
    if (!renderManager_ || image < 0 || image >= items_.size())
        return;
    const double adjustment = crops_.value(cell);
    double scale = 0;
    const int id = requestCellRender(stage, image, adjustment, scale);
    pendingRenders_.insert(id, { image, adjustment, scale });
    cellRenders_.insert(id, qMakePair(cell, stage));
}

// Forgets the renders of one cell in both tables, so a late result is ignored. The key is used
// twice before erase, which makes the iterator invalid and returns the next one.
void PrintDialog::cancelCellRenders(int cell)
{
    for (auto it = cellRenders_.begin(); it != cellRenders_.end();) {
        if (it->first != cell) {
            ++it;
            continue;
        }
        pendingRenders_.remove(it.key());
        if (renderManager_)
            renderManager_->cancelRender(it.key());
        it = cellRenders_.erase(it);
    }
}

// Empties all bookkeeping of work under way, renders and computations alike. The errors go too, so
// that failures of a dropped layout aren't reported for the new one.
void PrintDialog::cancelRenders()
{
    for (auto it = pendingRenders_.cbegin(); it != pendingRenders_.cend(); ++it) {
        if (renderManager_)
            renderManager_->cancelRender(it.key());
    }
    pendingRenders_.clear();
    cellRenders_.clear();
    for (int id : qAsConst(pendingComputations_))
        BackgroundComputation::cancel(id);
    pendingComputations_.clear();
    renderErrors_.clear();
}

// First half of taking in a render: looks up what it was for and hands the image to the pool. An
// id that isn't listed was cancelled.
void PrintDialog::onRenderSucceeded(int renderId, const QVariant& result)
{
    if (!pendingRenders_.contains(renderId))
        return;
    const PendingCellRender render = pendingRenders_.take(renderId);
    const PrintItem& item = items_.at(render.image);
    // -1 stands for a render of the common stage. takeCellRender overwrites both values if the
    // render was for a single cell.
    int cell = -1;
    int stage = item.renderStage;
    takeCellRender(renderId, cell, stage);
    const bool rotated = item.rotated;
    const QImage image = resultImage(result);
    // Previews are kept at the screen size of a cell and scaled into it
    // when painted; only the printer's stage is kept at printer pixels.
    QSize target = stage < 3 ? geometry_->screenCellSize() * 2 : geometry_->cellSize();
    // An uncropped render has to cover the cell, not fit inside it. With a target of 400 x 400, a
    // 600 x 400 image gets a target of 600 x 400, so the scaling in prepareRender, which keeps the
    // aspect, doesn't shrink it to 400 wide. A rotated image is measured in its own orientation
    // and the result turned back.
    if (render.adjustment == WholeImage && !image.isNull()) {
        const QSize cell = transposedIf(rotated, target);
        target = transposedIf(rotated, image.size().scaled(cell, Qt::KeepAspectRatioByExpanding));
    }
    const int imageIndex = render.image;
    const double adjustment = render.adjustment;
    const double scale = render.scale;
    // The worker gets copies of all it needs and shares just computed_ with the dialog, under the
    // lock. The second function must run on the GUI thread, as deliver makes pixmaps and updates
    // widgets.
    const int id = BackgroundComputation::start(
        &pool_, QStringLiteral("PrintDialog::onRenderSucceeded"),
        [this, image, stage, target, rotated, scale, adjustment](int computeId) {
            const QImage prepared = prepareRender(image, stage, target, rotated, scale, adjustment);
            QMutexLocker locker(&computedLock_);
            computed_.insert(computeId, prepared);
        },
        [this, imageIndex, adjustment, stage, cell](int computeId) {
            deliver(computeId, imageIndex, adjustment, stage, cell);
        },
        {});
    // deliver drops results whose id isn't in this set, so the id has to be in before the
    // completion runs.
    pendingComputations_.insert(id);
}

// Second half: stores the prepared image and moves the stages on.
void PrintDialog::deliver(int computeId, int image, double adjustment, int stage, int cell)
{
    QImage prepared;
    {
        QMutexLocker locker(&computedLock_);
        // Taken out before the test for cancelled work, so a dropped image doesn't stay in
        // computed_. The id must also leave the set before the progress is updated, since
        // updateProgress and requestNextStage both look at whether the set is empty.
        prepared = computed_.take(computeId);
    }
    if (!pendingComputations_.remove(computeId))
        return;
    storeCellPixmap(image, adjustment, stage, QPixmap::fromImage(prepared));
    // A render of the common stage moves its item on. A single cell goes from its preview to
    // printer pixels by itself, unless another render of that cell is still out.
    if (cell < 0)
        advanceStage(image, stage);
    else if (stage == 2 && !hasCellRender(cell))
        rerenderCell(cell, 3);
    preview_->updatePreviewRequested();
    updateProgress();
    requestNextStage(stage);
}

// A failure counts as a finished render: the cell gets a picture in place of the image and the
// stage moves on, so one bad image can't hold up the others or the progress bar. The id is kept
// for the message in onRenderingComplete.
void PrintDialog::onRenderFailed(int renderId)
{
    if (!pendingRenders_.contains(renderId))
        return;
    renderErrors_.insert(renderId);
    const PendingCellRender render = pendingRenders_.take(renderId);
    int cell = -1;
    int stage = items_.at(render.image).renderStage;
    takeCellRender(renderId, cell, stage);
    // Loaded once, at the first failure. If it is missing, an empty pixmap is stored and the cell
    // is painted as a placeholder.
    static const QPixmap failure = loadHiDpiPixmap(QStringLiteral("res:corrupt.png"));
    if (failure.isNull())
        LogToConsole(QStringLiteral("Print: the corrupt-image picture is missing from the resources"));
    const QSize cellSize = stage < 3 ? geometry_->screenCellSize() : geometry_->cellSize();
    storeCellPixmap(render.image, render.adjustment, stage,
                    failure.isNull() ? QPixmap()
                                     : failure.scaled(cellSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    // A failed single cell asks for no further stage.
    if (cell < 0)
        advanceStage(render.image, stage);
    updateProgress();
    requestNextStage(stage);
}

// The adjustment itself is the key, so paintPage must look up exactly the value from crops_ that
// was requested. The second stage replaces the thumbnail of the first under the same key.
void PrintDialog::storeCellPixmap(int image, double adjustment, int stage, const QPixmap& pixmap)
{
    PrintItem& item = items_[image];
    if (stage < 3)
        item.previewPixmaps.insert(adjustment, pixmap);
    else
        item.printPixmaps.insert(adjustment, pixmap);
}

// Renders of single cells are passed over: they run beside the stages and must not hold an item
// back.
bool PrintDialog::hasStageRenders(int image) const
{
    for (auto it = pendingRenders_.cbegin(); it != pendingRenders_.cend(); ++it) {
        if (it->image == image && !cellRenders_.contains(it.key()))
            return true;
    }
    return false;
}

bool PrintDialog::hasCellRender(int cell) const
{
    for (const QPair<int, int>& single : cellRenders_) {
        if (single.first == cell)
            return true;
    }
    return false;
}

// Leaves cell and stage as the caller set them when the render wasn't for a single cell. Removing
// the entry also takes it out of the count in updateProgress.
void PrintDialog::takeCellRender(int renderId, int& cell, int& stage)
{
    const auto single = cellRenders_.constFind(renderId);
    if (single == cellRenders_.cend())
        return;
    cell = single->first;
    stage = single->second;
    cellRenders_.erase(single);
}

// With two crops of one image, both renders may be in before the first is delivered; that delivery
// moves the stage, and the second finds it already moved. Without the comparison a stage could be
// skipped or set back.
void PrintDialog::advanceStage(int image, int stage)
{
    if (!hasStageRenders(image) && items_.at(image).renderStage == stage)
        items_[image].renderStage = stage + 1;
}

// Called after each result, but acts just for the last one of a stage: no computation may be left
// and all items must stand at the next stage.
void PrintDialog::requestNextStage(int stage)
{
    if (!pendingComputations_.isEmpty() || stage > 2)
        return;
    const bool allDone = std::all_of(items_.cbegin(), items_.cend(),
                                     [stage](const PrintItem& item) { return item.renderStage == stage + 1; });
    if (allDone)
        requestRenders();
}

// An item adds its finished stages, 0 to 3. Two items at stages 4 and 2 give 3 + 1 = 4, and one
// single cell still being rendered makes that 3.
void PrintDialog::updateProgress()
{
    int value = 0;
    for (const PrintItem& item : qAsConst(items_))
        value += std::min(item.renderStage, 4) - 1;
    // A cell rendered again holds the bar back until it is in.
    value = std::max(value - cellRenders_.size(), 0);
    // Full only once nothing is outstanding.
    if (value == progressBar_->maximum() && !pendingComputations_.isEmpty())
        value = progressBar_->maximum() - 1;
    progressBar_->setValue(value);
    if (value == progressBar_->maximum())
        emit renderingComplete();
}

void PrintDialog::onRenderingComplete()
{
    const bool failed = !renderErrors_.isEmpty();
    if (failed) {
        LvMessageBox::warning(this, tr("Rendering Error"), tr("There were errors rendering some images."));
        renderErrors_.clear();
    }
    progressBar_->hide();
    if (!printPending_)
        return;
    // Before printing, so that printPending_ is cleared and the controls are usable again whether
    // or not the document is sent.
    cancelWaitingPrint();
    // A waiting print with placeholders in it is dropped; Print again
    // prints them as they are.
    if (!failed)
        sendToPrinter();
}

// While a print is waiting the same button cancels it. Without any printer it goes straight to a
// PDF; otherwise open() returns at once and onPrintDialogFinished carries on.
void PrintDialog::print()
{
    if (printPending_) {
        cancelWaitingPrint();
        return;
    }
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        QSettings settings;
        settings.beginGroup(objectName());
        const QString folder = settings
                                   .value(QStringLiteral("printToPdfPath"),
                                          QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0))
                                   .toString();
        const QString file = QFileDialog::getSaveFileName(this, tr("Export PDF"),
                                                          QDir(folder).filePath(tr("untitled.pdf")),
                                                          QStringLiteral("*.pdf"));
        if (!file.isEmpty())
            printToPdf(file);
        return;
    }
    // The print dialog works on printer_ itself, so the layout is kept here to tell afterwards
    // whether it changed.
    layoutBeforeDialog_ = printer_.pageLayout();
    auto* dialog = new QPrintDialog(&printer_, this);
    connect(dialog, &QDialog::finished, this, &PrintDialog::onPrintDialogFinished);
    dialog->setWindowModality(Qt::ApplicationModal);
    dialog->open();
}

void PrintDialog::printToPdf(const QString& chosen)
{
    QString file = chosen;
    QSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("printToPdfPath"), QFileInfo(file).dir().canonicalPath());
    // "report.PDF" stays as it is, "report" becomes "report.pdf" and "report.txt" becomes
    // "report.txt.pdf".
    if (QFileInfo(file).suffix().toLower() != QLatin1String("pdf"))
        file += QStringLiteral(".pdf");
    printer_.setOutputFormat(QPrinter::PdfFormat);
    if (!stagePdf(file))
        return;
    if (printDebug_)
        printerDebug(QStringLiteral("save to pdf"));
    if (progressBar_->value() == progressBar_->maximum())
        sendToPrinter();
    else
        waitAndPrint();
}

// Points the printer at a file in a temporary folder and remembers the chosen place in pdfTarget_
// for paintDocument. On false the user has been told and the caller must not print.
bool PrintDialog::stagePdf(const QString& file)
{
    // The printer keeps the temporary name from an earlier call, and the print dialog can hand it
    // back. The target chosen then still holds; otherwise the temporary file would become its own
    // target.
    if (pdfScratch_ && file == pdfScratch_->filePath(QStringLiteral("print.pdf")))
        return true;
    // A place the user chose: never written through another user's link
    // there or on the way to it.
    const QString link =
        !SharedFolderLinks::mayFollow(file) ? file : SharedFolderLinks::refusedLinkOn(QFileInfo(file).absolutePath());
    pdfScratch_ = std::make_unique<QTemporaryDir>();
    if (!link.isEmpty() || !pdfScratch_->isValid()) {
        LvMessageBox::warning(this, tr("PDF Not Saved"),
                              tr("The PDF could not be saved as %1: %2")
                                  .arg(QDir::toNativeSeparators(file),
                                       link.isEmpty() ? pdfScratch_->errorString() : SharedFolderLinks::refusal(link)));
        pdfScratch_.reset();
        return false;
    }
    pdfTarget_ = file;
    printer_.setOutputFileName(pdfScratch_->filePath(QStringLiteral("print.pdf")));
    return true;
}

namespace {

// The painted PDF put whole where the user chose (CheckedSaveFile): false
// with the reason in `why`.
bool placePdf(const QString& painted, const QString& target, QString* why)
{
    QFile in(painted);
    if (!in.open(QIODevice::ReadOnly)) {
        *why = in.errorString();
        return false;
    }
    CheckedSaveFile out(target);
    out.setChosenByUser();
    bool written = out.open(QIODevice::WriteOnly);
    // Copies in blocks of 1 MiB, so a file of 2.5 MiB takes three rounds. An empty block before
    // the end means that reading failed, and a short write stops the copy as well.
    while (written && !in.atEnd()) {
        const QByteArray block = in.read(1 << 20);
        written = !block.isEmpty() && out.write(block) == block.size();
    }
    if (written && out.commit())
        return true;
    *why = out.errorString();
    out.cancelWriting();
    return false;
}

} // namespace

void PrintDialog::onPrintDialogFinished(int result)
{
    if (auto* dialog = qobject_cast<QPrintDialog*>(sender()))
        dialog->deleteLater();
    // Done before the result is looked at, as the page layout may differ even when the dialog was
    // cancelled. The new layout empties the progress bar, so an accepted print then waits for the
    // new renders.
    if (!(printer_.pageLayout() == layoutBeforeDialog_)) {
        lengths_.setPage(pageInUnits().size());
        showLengths();
        populateDpiPicklist();
        invalidateLayout(false);
    }
    if (printDebug_)
        printerDebug(QStringLiteral("printer"));
    if (result != QDialog::Accepted)
        return;
    // A PDF can also be chosen in the print dialog, and its file takes the same way through the
    // temporary folder.
    if (printer_.outputFormat() == QPrinter::PdfFormat && !printer_.outputFileName().isEmpty()
        && !stagePdf(printer_.outputFileName()))
        return;
    if (progressBar_->value() == progressBar_->maximum())
        sendToPrinter();
    else
        waitAndPrint();
}

// Locks the controls, so the layout being waited for can't be changed from them, and turns Print
// into Cancel. onRenderingComplete sends the document.
void PrintDialog::waitAndPrint()
{
    if (printPending_)
        return;
    printButton_->setText(tr("Cancel"));
    cancelButton_->setEnabled(false);
    pageSetupButton_->setEnabled(false);
    controlsHolder_->setEnabled(false);
    progressLabel_->show();
    printPending_ = true;
}

void PrintDialog::cancelWaitingPrint()
{
    if (!printPending_)
        return;
    printButton_->setText(tr("Print"));
    cancelButton_->setEnabled(true);
    pageSetupButton_->setEnabled(!QPrinterInfo::availablePrinterNames().isEmpty());
    controlsHolder_->setEnabled(true);
    progressLabel_->hide();
    printPending_ = false;
}

void PrintDialog::sendToPrinter()
{
    Analytics::track(QStringLiteral("Print"), QStringLiteral("Sent to Printer"));
    paintDocument(true);
    accept();
}

void PrintDialog::onPaintRequested(QPrinter*)
{
    paintDocument(false);
}

// Paints both the preview and the real document; final selects the printer pixmaps and the
// handling of the saved file.
void PrintDialog::paintDocument(bool final)
{
    const int dpi = dpiPicklist_->currentData().toInt();
    // A new resolution changes the size of the page in pixels, so the cells are worked out again
    // before anything is painted.
    if (dpi > 0 && dpi != printer_.resolution()) {
        printer_.setResolution(dpi);
        calculateGeometry();
    }
    if (printDebug_ && final)
        printerDebug(QStringLiteral("printer final"));
    const int pages = pageCount();
    int first = 1;
    int last = pages;
    // Both are 0 when no range was chosen. A range of 5 to 3 in a document of 4 pages is put in
    // order and cut to 3 to 4.
    if (printer_.fromPage() != 0 || printer_.toPage() != 0) {
        first = std::min(printer_.fromPage(), printer_.toPage());
        last = std::max(printer_.fromPage(), printer_.toPage());
    }
    first = std::max(first, 1);
    last = std::min(last, pages);
    QPainter painter;
    if (!painter.begin(&printer_)) {
        LogToConsole(QStringLiteral("Print: the printer refused to start a document (%1)").arg(printer_.outputFileName()));
        return;
    }
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setPen(QColor(41, 41, 41));
    painter.setBrush(QColor(136, 136, 136));
    for (int page = first; page <= last; ++page) {
        // begin() has already opened the first page, so a new one is started just between pages.
        if (page > first)
            printer_.newPage();
        paintPage(page, painter, final);
    }
    // The PDF is complete only after end(), so the copy to its target has to come later.
    painter.end();
    // The saved file is shown once, after its final paint.
    if (final && !printer_.outputFileName().isEmpty() && !finalPainted_) {
        finalPainted_ = true;
        QString saved = printer_.outputFileName();
        if (pdfScratch_ && saved == pdfScratch_->filePath(QStringLiteral("print.pdf"))) {
            QString why;
            const bool placed = placePdf(saved, pdfTarget_, &why);
            QFile::remove(saved);
            if (!placed) {
                LvMessageBox::warning(this, tr("PDF Not Saved"),
                                      tr("The PDF could not be saved as %1: %2")
                                          .arg(QDir::toNativeSeparators(pdfTarget_), why));
                return;
            }
            saved = pdfTarget_;
        }
        revealer_(saved);
    }
}

void PrintDialog::offerToShowPdf(const QString& file)
{
    // Nothing is launched unasked: another program's window would come up
    // over the user's work.
    LvMessageBox box(LvMessageBox::Information, tr("PDF Saved"), tr("The PDF was saved as %1.").arg(QDir::toNativeSeparators(file)),
                     LvMessageBox::NoButton, this);
    box.setObjectName(QStringLiteral("pdfSavedBox"));
    QPushButton* reveal = box.addButton(showInShellText(), LvMessageBox::ActionRole);
    QPushButton* close = box.addButton(tr("Close"), LvMessageBox::RejectRole);
    // Close is the default, so pressing Enter doesn't open another window.
    box.setDefaultButton(close);
    box.exec();
    if (box.clickedButton() == reveal)
        showInShell({ file });
}

// Cell numbers run through the whole document, not from 0 on each page. With repeat on, a page
// shows one image in all its cells, so page 2 takes image 1.
void PrintDialog::paintPage(int page, QPainter& painter, bool final)
{
    const bool repeat = repeatPerPage_->isChecked();
    int first = 0;
    int last = -1;
    PrintPageGeometry::pageCellRange(page, items_.size(), geometry_->cellsPerPage(), repeat, first, last);
    for (int i = first; i <= last; ++i) {
        const double adjustment = crops_.value(i);
        const int image = repeat ? page - 1 : i;
        if (image < 0 || image >= items_.size())
            continue;
        const PrintItem& item = items_.at(image);
        const QPixmap pixmap = final ? item.printPixmaps.value(adjustment) : item.previewPixmaps.value(adjustment);
        const QRectF rect = geometry_->cellRect(i);
        // A render that is missing or came out empty leads here, as looking up an unknown
        // adjustment gives a null pixmap. The timer matters to the preview alone.
        if (pixmap.isNull() || (layoutTimer_.isActive() && !final)) {
            painter.drawRect(rect);
            if (!placeholder_.isNull()) {
                // The mark keeps its screen size on the printer's page.
                const int resolution = printer_.resolution();
                const double ratio = placeholder_.devicePixelRatio();
                const auto onPage = [&](int pixels) {
                    // From screen pixels to printer pixels: 64 pixels at 600 dpi on a 96 dpi
                    // screen with a ratio of 2 give 64 * 600 / 96 / 2 = 200.
                    return qRound(double(qRound(double(qRound(double(pixels) * resolution)) / screenResolution_)) / ratio);
                };
                const int width = onPage(placeholder_.width());
                const int height = onPage(placeholder_.height());
                const QPointF centre = rect.center();
                const QRect mark(int(centre.x() - width / 2), int(centre.y() - height / 2), width, height);
                painter.drawPixmap(mark, placeholder_);
            }
            continue;
        }
        // On paper a pixmap is drawn pixel for pixel, since prepareRender has already sized it. In
        // the preview it is fitted into the cell: 400 x 300 in a 200 x 200 cell becomes 200 x 150,
        // centred.
        QRectF place(QPointF(0, 0), final ? QSizeF(pixmap.size()) : QSizeF(pixmap.size()).scaled(rect.size(), Qt::KeepAspectRatio));
        place.moveCenter(rect.center());
        painter.drawPixmap(place, pixmap, QRectF(pixmap.rect()));
    }
}
