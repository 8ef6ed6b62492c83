#include "AmplonDialog.h"

#include "ComboNoWheel.h"
#include "CustomButton.h"
#include "ToolBarIcons.h"

#include <QTabWidget>
#include <QGraphicsScene>
#include <QGraphicsView>

#include <QCheckBox>
#include <QComboBox>
#include <QDebug>
#include <QHBoxLayout>
#include <QLabel>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFutureWatcher>
#include <QImageReader>
#include <QtConcurrent>
#include <QFontMetrics>
#include <QFormLayout>
#include <QMenu>
#include <QGroupBox>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QSignalBlocker>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QSpinBox>
#include <QStandardPaths>
#include <QApplication>
#include <QTimer>
#include <QToolBar>
#include <QUrl>
#include <QToolButton>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include <QSplitter>

#include <algorithm>
#include <cmath>

#include "AmplonComboNoWheel.h"
#include "AmplonDoubleValidator.h"
#include "AmplonModeSwitchView.h"
#include "AmplonPreferencesDialog.h"
#include "AmplonOutputSharpenView.h"
#include "AmplonResizeReportView.h"
#include "AmplonSizeView.h"
#include "BaseGraphicsApplication.h"
#include "DisclosureLayout.h"
#include "PresetEntry.h"
#include "PresetGroupbox.h"
#include "CentredCropBox.h"
#include "CommandLine.h"
#include "CreateFilter.h"
#include "CropFixUp.h"
#include "ControlLayoutWidget.h"
#include "CropPreview.h"
#include "PreviewPane.h"
#include "StripFileVerdict.h"
#include "GeneralFilter.h"
#include "ImageFocusPoint.h"
#include "InPreviewCropRectangle.h"
#include "IntSliderControl.h"
#include "MultipleThumbnailsWidget.h"
#include "EnlargementGeometry.h"
#include "IHostAdapter.h"
#include "Image.h"
#include "ParameterKeys.h"
#include "PasteToImage.h"
#include "PixelReduction.h"
#include "RemoteHostAdapter.h"
#include "CorrectedPicture.h"
#include "DisplayCorrection.h"
#include "DisplayProfile.h"
#include "EightBitCopy.h"
#include "ImageIO.h"
#include "ImageIOException.h"
#include "JpegFile.h"
#include "OutputFormatLimit.h"
#include "RenderAndSaveToDiskDelegate.h"
#include "RenderMemory.h"
#include "ParameterReaders.h"
#include "RgbPicture.h"
#include "RgbPixels.h"
#include "SettingFiles.h"
#include "SettingsTreeWidget.h"
#include "LowPriorityAbort.h"
#include "ShellMessages.h"
#include "TabWidget.h"
#include "ThumbnailRenderJob.h"
#include "ImageSize.h"
#include "SizeLineEdit.h"
#include "StandaloneHostAdapter.h"
#include "StripSources.h"
#include "ToFlickrDialog.h"
#include "ZoomLineEdit.h"
#include "ZoomValidator.h"

namespace amplon {

namespace {

// A thumbnail rendered for the strip, with the strip's pictures of it.
struct DrawnThumbnail
{
    QImage drawn;
    MultipleThumbnailsWidget::ItemPictures pictures;
};

// How long a file that is not there, or is being written, waits before
// the strip reads it again.
constexpr int kStripRetryMs = 2000;

// A file read for the strip: its thumbnail (null when it does not read)
// and, for a file read whole, its measure.
struct SourceRead
{
    QImage thumbnail;
    bool measured = false;
    ImageMeasure measure;
    // Without a thumbnail: whether to read it again later, or what the
    // user is told of a damaged file.
    StripFileVerdict::Verdict verdict = StripFileVerdict::Readable;
    QString damage;
    // The file as it was before the read, to tell a second read of the
    // same file from one of a file changed since.
    StripFileVerdict::Stamp stamp;
};

bool IsTiff(QString const& path)
{
    QString const suffix = QFileInfo(path).suffix().toLower();
    return suffix == QLatin1String("tif") || suffix == QLatin1String("tiff");
}

// A TIFF read whole (Qt reads none here), once for both: reduced to at
// most side pixels a side and shown in its colours as the preview shows
// them, and measured as the dialog measures an image not shown.
SourceRead ReadTiff(QString const& path, int side, QByteArray const& screenProfile, bool withCentre,
                    AbortTester& abort)
{
    SourceRead read;
    read.measured = true;
    // The window closed while this waited for the pool: the file is not
    // read whole for nothing.
    if (abort.AbortRequested())
        return read;
    StripFileVerdict::Stamp const before = StripFileVerdict::StampOf(path);
    ImageIO reader;
    try
    {
        reader.read(path);
    }
    catch (std::bad_alloc const&)
    {
        read.verdict = StripFileVerdict::NotYet;
        return read;
    }
    catch (ImageIOException const& e)
    {
        QString const failure = StandaloneHostAdapter::LoadFailure(path, std::current_exception());
        read.verdict = e.refusedKind ? StripFileVerdict::Refuse(path, before, failure, read.damage)
                                     : StripFileVerdict::Judge(path, before, failure, read.damage);
        read.stamp = before;
        return read;
    }
    catch (...)
    {
        QString const failure = StandaloneHostAdapter::LoadFailure(path, std::current_exception());
        read.verdict = StripFileVerdict::Judge(path, before, failure, read.damage);
        read.stamp = before;
        return read;
    }
    std::shared_ptr<BFImageBuffer> const image = reader.image;
    if (!image || image->area.IsEmpty() || abort.AbortRequested())
        return read;
    read.measure = ImageMeasure::OfImage(*image, withCentre, abort);
    std::shared_ptr<BFImageBuffer> const eight = image->bytesPerSample == 1 ? image : EightBitCopy::Of(*image);
    QSize const scaled = QSize(image->Width(), image->Height()).scaled(QSize(side, side), Qt::KeepAspectRatio);
    PixelOrganization const organization = eight->organization;
    Vector2<int> const size(std::max(1, scaled.width()), std::max(1, scaled.height()));
    std::shared_ptr<Image<unsigned char>> const small =
        PixelReduction::EightBit(*eight, organization, size, 1, "The strip's picture of a file");
    if (!small || abort.AbortRequested())
        return read;
    DisplayCorrection const correction(reader.iccProfile, screenProfile, reader.renderingIntent);
    // The correction gives colour only; the alpha is the file's.
    QImage const corrected = PictureWithAlpha(CorrectedPicture(correction, *small, organization), *small, organization);
    read.thumbnail = StripSourcePicture(corrected);
    return read;
}

// The file at most side pixels a side, upright; null when it does not read,
// with the verdict on the file.
SourceRead ThumbnailOf(QString const& path, int side, QByteArray const& screenProfile, bool withCentre,
                       AbortTester& abort)
{
    // The window closed while this waited for the pool: nothing to show.
    if (abort.AbortRequested())
        return SourceRead();
    if (IsTiff(path))
        return ReadTiff(path, side, screenProfile, withCentre, abort);
    StripFileVerdict::Stamp const before = StripFileVerdict::StampOf(path);
    QImageReader reader(path);
    reader.setAutoTransform(true);
    bool const jpeg = reader.format() == "jpeg";
    // A grey or CMYK file is refused as it comes, not after the render.
    if (jpeg)
    {
        try
        {
            JpegFile::CheckColours(path);
        }
        catch (ImageIOException const&)
        {
            SourceRead refused;
            refused.verdict = StripFileVerdict::Refuse(
                path, before, StandaloneHostAdapter::LoadFailure(path, std::current_exception()), refused.damage);
            refused.stamp = before;
            return refused;
        }
    }
    QSize const full = reader.size();
    if (full.isValid() && !full.isEmpty())
    {
        // The reader scales while decoding; an exact reduction is done by
        // Qt after. The size is the stored picture's, and so is the scaled
        // one: the turn of its orientation comes after.
        reader.setScaledSize(full.scaled(QSize(side, side), Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    SourceRead read;
    if (abort.AbortRequested())
        return read;
    // A JPEG cut short reads here with grey for its missing rows, but not
    // when it is loaded: it is judged as one that does not read.
    if (image.isNull() || (jpeg && StripFileVerdict::CutShortJpeg(path)))
    {
        read.verdict = StripFileVerdict::Judge(path, before, QString(), read.damage);
        read.stamp = before;
        if (read.verdict != StripFileVerdict::Readable)
            return read;
    }
    if (!image.isNull())
        read.thumbnail = StripSourcePicture(image);
    return read;
}

// p holds a measured centre of interest ("CCcx", "CCcy" not below 0).
// A crop placed around the middle while the centre of interest was being
// measured moves to the centre once it is known; one the user moved since
// stays. True when p's crop was moved.
bool MoveMiddleCropToCentre(FilterParameters& p, Vector2<int> const& whole, Vector2<int> const& output,
                            Vector2<double> const& centre)
{
    if (whole.x <= 0 || whole.y <= 0 || output.x <= 0 || output.y <= 0)
        return false;
    CropBox const waited = CentredCropBox(whole, output, Vector2<double>(0.5, 0.5));
    auto near = [](double a, double b) { return std::fabs(a - b) < 1e-9; };
    if (!near(parameterAsDouble(p, keys::CropLeft), waited.left) || !near(parameterAsDouble(p, keys::CropTop), waited.top) ||
        !near(parameterAsDouble(p, keys::CropRight), waited.left + waited.width) ||
        !near(parameterAsDouble(p, keys::CropBottom), waited.top + waited.height))
        return false;
    CropBox const box = CentredCropBox(whole, output, centre);
    p.insert(keys::CropLeft, box.left);
    p.insert(keys::CropTop, box.top);
    p.insert(keys::CropRight, box.left + box.width);
    p.insert(keys::CropBottom, box.top + box.height);
    return true;
}

bool HasCentre(FilterParameters const& p)
{
    return p.contains(keys::SmartCropCenterX) && p.contains(keys::SmartCropCenterY) &&
           parameterAsDouble(p, keys::SmartCropCenterX) >= -1e-6 && parameterAsDouble(p, keys::SmartCropCenterY) >= -1e-6;
}

// "Crop Mode" other than 0 centres every crop.
bool ReadCentreCrop()
{
    return QSettings().value(QStringLiteral("FilterDialog/Crop Mode"), 0).toInt() != 0;
}

// Free sides, in any unit (percent too: of the whole image), have
// proportions of their own; linked ones and the image's own size take the
// image's.
bool OwnProportions(SizeChoice const& choice)
{
    return !choice.linked && !choice.ownSize;
}

bool FixedProportions(FilterParameters const& p, SizeChoice const& choice)
{
    return parameterAsInt(p, keys::RetargetMethod) == keys::RetargetCrop && OwnProportions(choice);
}

IHostAdapter* Adapter()
{
    GeneralFilter* general = GeneralFilter::instance();
    return general ? general->hostAdapter : nullptr;
}

} // namespace

AmplonDialog::AmplonDialog(QWidget* parent) : FilterWindow(parent), centreCrop(ReadCentreCrop())
{
    setObjectName(QStringLiteral("AmplonDialog"));
    // A finished pyramid does not reload the images here.
    if (IHostAdapter* adapter = Adapter())
    {
        disconnect(adapter, &IHostAdapter::ImagePyramidDone, this, &FilterWindow::ForceReloadOfImages);
        // OK is off while the host's render runs.
        connect(adapter, &IHostAdapter::renderRunningChanged, this, [this](bool running) {
            renderRunning = running;
            if (running)
                dropHostSwitch();
            updateOkButton();
        });
    }
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        QSettings settings;
        settings.beginGroup(QStringLiteral("FilterDialog"));
        settings.beginGroup(general->filter->filterName());
        settings.setValue(QStringLiteral("Use Progressive Preview"), false);
    }
    // Installed again so that the dialog's filter runs first among the
    // application's, ahead of any added since the base installed it.
    qApp->installEventFilter(this);

    SetupWindow();
    // Left of the buttons: what the window waits for before OK can act.
    waitNote = new QLabel(buttonBar);
    waitNote->setObjectName(QStringLiteral("waitNote"));
    // It takes the room the row has, never widening the window.
    waitNote->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    waitNote->setVisible(false);
    if (auto* row = qobject_cast<QHBoxLayout*>(buttonBar->layout()))
        row->insertWidget(0, waitNote, 1);
    // A loaded setting reaches OnNewSettingLoaded through the base's one
    // connection, as the virtual it is.
    if (GeneralFilter::instance())
        ReloadSettingTrees();
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        modeSwitch->SetValueWithKey(keys::RetargetMethod, general->currentParameters.value(keys::RetargetMethod));
        showSharpeningFrom(general->currentParameters);
    }
    // Every run starts at the photograph's own size, whatever the last
    // setting's size was; in the host, from the parameters it stored when
    // they are valid and the filter is not run again.
    if (ShouldLoadLastSettings() || !loadParametersFromHost())
        LoadLastSettings(lastMode());
    loadRunSetting();
    // From the images to the size: Tab reaches the width.
    setTabOrder(imageList, sizeView->widthField);
    setTabOrder(sizeView->widthField, sizeView->heightField);
    setTabOrder(sizeView->heightField, sizeView->resolutionField);
    imageList->setFocus();

    connect(this, &FilterWindow::mainWindowClosed, this, [this] {
        if (thumbnailRunning || !measuring.isEmpty())
            thumbnailAbort->SetAbortRequested(true);
    });
    // The strip says which image the user went to, by its file index.
    connect(imageList, &MultipleThumbnailsWidget::CurrentItemChangedSignal, this, [this](int, int newIndex) {
        for (int row = 0; row < imageList->count(); ++row)
            if (imageList->fileIndexAt(row) == newIndex)
                return makeCurrent(row);
    });
    if (auto* standalone = qobject_cast<StandaloneHostAdapter*>(Adapter()))
        connect(standalone, &StandaloneHostAdapter::currentImageReady, this, &AmplonDialog::imageReady);
    else if (IHostAdapter* adapter = Adapter())
        // A host hands over the pixels of its current image, on whichever
        // thread read them first: queued, so that the read has ended.
        connect(
            adapter, &IHostAdapter::hostPixelsArrived, this,
            [this](int id) {
                if (!awaitingHost.remove(id))
                    return;
                imageList->queueImage(id);
                RefreshCurrentThumbnail();
            },
            Qt::QueuedConnection);
    if (IHostAdapter* adapter = Adapter())
    {
        connect(adapter, &IHostAdapter::hostImageResent, this, &AmplonDialog::dropThumbnailSource);
        // The image being read may leave: OK no longer waits for it.
        connect(adapter, &IHostAdapter::FilesRemoved, this, &AmplonDialog::updateOkButton);
    }
    if (auto* remote = qobject_cast<RemoteHostAdapter*>(Adapter()))
        connect(remote, &RemoteHostAdapter::imageFetched, this, &AmplonDialog::hostImageFetched);
    connect(suffixButton, &QRadioButton::toggled, suffixEdit, &QLineEdit::setEnabled);
    syncSizePanel(&AmplonSizeView::UpdateFromNewUserSetting);
    startUpLoaded = true;
    showResult();
}

void AmplonDialog::sizeReported(int key, QVariant const& value)
{
    if (startUpLoaded)
        return OnUIParameterChanged(key, value);
    // What the panel derives from the setting loaded at start-up is no
    // change: handed to the host it would replace the setting the host
    // stored.
    if (GeneralFilter* general = GeneralFilter::instance())
        general->currentParameters.insert(key, value);
}

void AmplonDialog::SetupToolBarAndPreview()
{
    FilterWindow::SetupToolBarAndPreview();
    if (previewPane)
    {
        // The crop is edited over the progressive preview, whose scene is
        // the whole image at the output's scale.
        if (auto* view = qobject_cast<QGraphicsView*>(previewPane->widget()); view && view->scene())
            previewScene = view->scene();
        else
            qWarning("The preview draws no scene of its own: the crop is not drawn over it.");
        // The preview shows the enlargement of the crop: a step that moved a
        // crop edge renders it anew. Other keys render through their own
        // change, or need no new preview.
        connect(this, &FilterWindow::StepAdded, this, [this] {
            if (undoSize() >= 2)
            {
                // A step is added at the newest place (position 0).
                FilterParameters const now = undoEntryShown();
                FilterParameters const before = undoEntryBeforeNewest();
                bool moved = false;
                for (int key : {keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom})
                    moved = moved || now.value(key) != before.value(key);
                if (!moved)
                    return;
            }
            previewPane->parametersChanged();
        });
        return;
    }
    // Without the progressive preview the window shows the photograph under
    // the crop.
    cropPreview = new CropPreview(this);
    cropPreview->setObjectName(QStringLiteral("cropPreview"));
    // Beside the settings pane and the controls, the preview gives way
    // first: the first run's 800 px hold the window.
    cropPreview->setMinimumWidth(kLeastPreviewWidth);
    previewScene = cropPreview->scene();
    previewWidget = cropPreview;
}

void AmplonDialog::SetupButtons()
{
    FilterWindow::SetupButtons();
    okButton->setText(tr("&OK"));
    cancelButton->setText(tr("&Cancel"));
}

void AmplonDialog::SetupImageList()
{
    FilterWindow::SetupImageList();
    imageList->setMinimumHeight(96);
    // Every change reaches every selected image; all are selected when they
    // arrive, and a click narrows the batch to one.
    imageList->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Sources of the new size are read again; the base has queued every
    // thumbnail already.
    connect(imageList, &MultipleThumbnailsWidget::MaximumItemSizeChanged, this, [this] {
        for (int id : thumbnailRenders.keys())
            ResetThumbnailRender(id);
        fetchedSources.clear();
        RefreshCurrentThumbnail();
    });
}

void AmplonDialog::SetupMainSplit()
{
    FilterWindow::SetupMainSplit();
    mainSplit->setStretchFactor(0, 1);
    // The list starts one row of thumbnails high; the rest is the window's.
    mainSplit->setSizes({kControlsPageHeight * 10, 110});
}

void AmplonDialog::SetupControlsPane()
{
    FilterWindow::SetupControlsPane();
    // Measured in the pane's own font, set once the controls are made: the
    // size box and the two groups are exactly as wide as the mode switch,
    // the pane that and 1.4 scroll bars.
    int const columnWidth = modeSwitch->sizeHint().width();
    for (QWidget* part : {static_cast<QWidget*>(documentSizePresetBox), static_cast<QWidget*>(tuningGroup),
                          static_cast<QWidget*>(sharpenGroup)})
        part->setFixedWidth(columnWidth);
    // The saving choices keep to the same column.
    saveGroup->setMaximumWidth(columnWidth);
    int const scrollBar = controlsPage->verticalScrollBar()->sizeHint().width();
    controlLayout->setMinimumWidth(int(1.4 * scrollBar) + columnWidth);
}

void AmplonDialog::SetupPreviewConnections()
{
    FilterWindow::SetupPreviewConnections();
    connectZoomControls();
}

void AmplonDialog::CreateSettingsLists()
{
    FilterWindow::CreateSettingsLists();
    // Only the user's list is shown: the built-in settings reach the user
    // through the size box's presets and Reset All Controls, and the
    // built-in list stays for the window to load them from.
    settingsListsSplitter->hide();
    // The pane's layout is replaced by one of the same margins that holds
    // the user's list alone; the splitter stays the pane's, out of it.
    QMargins const margins = settingsPane->layout()->contentsMargins();
    delete settingsPane->layout();
    auto* pane = new QVBoxLayout(settingsPane);
    pane->setContentsMargins(margins);
    pane->addWidget(userSettings);
    // The list has no label to carry a mnemonic: Alt+Y reaches it.
    connect(new QShortcut(QKeySequence(tr("Alt+Y")), this), &QShortcut::activated, userSettings,
            [this] { userSettings->setFocus(Qt::ShortcutFocusReason); });
}

void AmplonDialog::CreateParameterControls()
{
    // One page, "Controls", in the controls pane; it scrolls on a short
    // screen, OK and Cancel below it stay in sight.
    controlsColumn = new QWidget;
    controlsColumn->setObjectName(QStringLiteral("controls"));
    new QVBoxLayout(controlsColumn);
    controlsColumn->layout()->setContentsMargins(0, 0, 0, 0);
    controlsPage = AddPage(tr("Controls"));
    controlsPage->setObjectName(QStringLiteral("controlsPage"));
    controlsPage->controlsLayout()->addWidget(controlsColumn);
    auto* column = static_cast<QVBoxLayout*>(controlsColumn->layout());
    modeSwitch = new AmplonModeSwitchView;
    modeSwitch->setObjectName(QStringLiteral("modeSwitch"));
    column->addWidget(modeSwitch);
    documentSizePresetBox = new PresetGroupbox(keys::DocumentSize, keys::SizeDisclosure, this, QString(),
                                               tr("Select a document size preset"), QStringLiteral("Size-Presets"),
                                               true, true);
    documentSizePresetBox->setObjectName(QStringLiteral("documentSizePresetBox"));
    documentSizePresetBox->SetLabel(tr("Document Size "), tr("Select a document size preset"));
    // Every size control stays in sight: nothing to disclose.
    documentSizePresetBox->disclosureLayout()->disclosureButton->hide();
    sizeView = new AmplonSizeView;
    sizeView->setObjectName(QStringLiteral("sizeView"));
    report = sizeView->ReportView();
    report->setObjectName(QStringLiteral("report"));
    AddParameterControlToPresetGroupBox(sizeView, documentSizePresetBox, true);
    column->addWidget(documentSizePresetBox);

    tuningGroup = AddGroupToPage(tr("Enlargement Tuning"), controlsColumn);
    tuningGroup->setObjectName(QStringLiteral("tuningGroup"));
    sharpenEdges = new IntSliderControl(keys::SharpenAmount, tr("Sharpen Edges"),
                                        tr("Sharpen image edges (only active during enlargement)"), 0, 100);
    sharpenEdges->setObjectName(QStringLiteral("sharpenEdges"));
    addGrain = new IntSliderControl(keys::GrainAmount, tr("Add Grain"),
                                    tr("Intensity of film grain (only active during enlargement)"), 0, 100);
    addGrain->setObjectName(QStringLiteral("addGrain"));
    for (IntSliderControl* slider : {sharpenEdges, addGrain})
        AddControl(slider, tuningGroup);

    sharpenGroup = AddGroupToPage(tr("Sharpening For Output Medium"), controlsColumn);
    sharpenGroup->setObjectName(QStringLiteral("sharpenGroup"));
    auto* sharpenLayout = static_cast<QVBoxLayout*>(sharpenGroup->layout());
    sharpenView = new AmplonOutputSharpenView;
    sharpenView->setObjectName(QStringLiteral("sharpenView"));
    sharpenLayout->addWidget(sharpenView);

    saveGroup = new QGroupBox(tr("Saving"), controlsColumn);
    saveGroup->setObjectName(QStringLiteral("saveGroup"));
    auto* saveForm = new QFormLayout(saveGroup);
    suffixButton = new QRadioButton(tr("Beside the original, with the name ending"), saveGroup);
    suffixButton->setObjectName(QStringLiteral("suffixButton"));
    suffixButton->setChecked(true);
    suffixEdit = new QLineEdit(SaveOptions().nameSuffix, saveGroup);
    suffixEdit->setMinimumWidth(suffixEdit->fontMetrics().horizontalAdvance(QStringLiteral("_enlarged_")) + 12);
    suffixEdit->setObjectName(QStringLiteral("suffixEdit"));
    replaceButton = new QRadioButton(tr("Replace the original"), saveGroup);
    replaceButton->setObjectName(QStringLiteral("replaceButton"));
    qualityBox = new QSpinBox(saveGroup);
    qualityBox->setObjectName(QStringLiteral("qualityBox"));
    qualityBox->setRange(1, 100);
    qualityBox->setValue(SaveOptions().jpegQuality);
    // The name ending under its choice: beside it the group would be the
    // widest of the page.
    saveForm->addRow(suffixButton);
    saveForm->addRow(QString(), suffixEdit);
    saveForm->addRow(replaceButton);
    saveForm->addRow(tr("JPEG quality:"), qualityBox);
    column->addWidget(saveGroup);
    // A host keeps the result in its document: nothing is saved here.
    saveGroup->setVisible(savesFiles());
    resetButton = new QPushButton(tr("Reset All Controls"), controlsColumn);
    resetButton->setObjectName(QStringLiteral("resetAllControls"));
    resetButton->setToolTip(tr("Reset all controls to their default state"));
    connect(resetButton, &QPushButton::clicked, this, &FilterWindow::LoadNeutralSettings);
    auto* resetRow = new QHBoxLayout;
    resetRow->addStretch();
    resetRow->addWidget(resetButton);
    resetRow->addStretch();
    column->addLayout(resetRow);
    // The page is 600 px high where the screen has room for that beside the
    // window's other rows; on a shorter screen it is lower and scrolls.
    QScreen const* screen = QGuiApplication::primaryScreen();
    int const room = screen ? screen->availableGeometry().height() - kRowsBesideThePage : kControlsPageHeight;
    controlsPage->setMinimumHeight(std::max(kLeastPageHeight, std::min(kControlsPageHeight, room)));
    // One undo step per change: an edge let go, a mode, each key of a size
    // typed, a finished resolution (a setting picked is the window's).
    // The mode and the crop are controls like the others: a click or a drag
    // is stored and is one undo step; loaded, undone and pasted values
    // reach them.
    RegisterParameterControl(modeSwitch);
    RegisterParameterControl(sharpenView);
    // The size panel's and its preset box's reports go the way of every
    // control's change once the start-up's load is done.
    disconnect(sizeView, &ParameterControl::ValueChanged, this, &FilterWindow::OnUIParameterChanged);
    connect(sizeView, &ParameterControl::ValueChanged, this, &AmplonDialog::sizeReported);
    connect(documentSizePresetBox, &PresetGroupbox::ValueChanged, this, &AmplonDialog::sizeReported);
    // A loaded, undone or pasted descriptor names the box's preset.
    connect(this, &FilterWindow::CurrentParametersChanged, documentSizePresetBox, &PresetGroupbox::SetValueWithKey);
    // A size edit is the setting's change before it is a step: not
    // the window's plain step for a control, but modified first, and none
    // while the panel re-reads a setting.
    disconnect(sizeView, SIGNAL(AddUndoStep()), this, SLOT(controlStepFinished()));
    connect(sizeView, &AmplonSizeView::AddUndoStep, this, [this] {
        if (syncingSize || isUndoing())
            return;
        markModified();
        AddStepToUndoStack();
    });
    connect(documentSizePresetBox, &PresetGroupbox::AddUndoStep, this, [this] {
        if (!syncingSize && !isUndoing())
            AddStepToUndoStack();
    });
    connect(sizeView, &AmplonSizeView::PixelWidthChangedInUI, this, &AmplonDialog::WidthUIChanged);
    connect(sizeView, &AmplonSizeView::PixelHeightChangedInUI, this, &AmplonDialog::HeightUIChanged);
    connect(sizeView, &AmplonSizeView::ValueChangedWasInconsequential, this, &AmplonDialog::ResetModifiedFlags);
    connect(documentSizePresetBox, &PresetGroupbox::PresetFinishedLoading, this,
            &AmplonDialog::PresetGroupboxFinishedLoading);
    connect(modeSwitch, &AmplonModeSwitchView::ModeChanged, sizeView, &AmplonSizeView::UpdateMode);
    // Exchanged or reset sides are a change of the user's, one undo step.
    for (QPushButton* button : {sizeView->swapButton, sizeView->resetButton})
        connect(button, &QPushButton::clicked, this, [this] {
            markModified();
            AddStepToUndoStack();
        });
    // What the panel stores while it re-reads an image is no edit.
    connect(this, &AmplonDialog::currentImageChanged, this,
            [this] { syncSizePanel(&AmplonSizeView::UpdateForNewImageSelected); });
    connect(this, &AmplonDialog::initialImageLoad, this, [this] { syncSizePanel(&AmplonSizeView::InitialImageLoaded); });
    connect(this, &AmplonDialog::newImageLoaded, this,
            [this] { syncSizePanel(&AmplonSizeView::UpdateForNewImageLoaded); });
    connect(this, &FilterWindow::UndoOccured, this, [this] { syncSizePanel(&AmplonSizeView::UpdateForUndo); });
    connect(this, &FilterWindow::RedoOccured, this, [this] { syncSizePanel(&AmplonSizeView::UpdateForRedo); });
    connect(factorySettings, &SettingsTreeWidget::SettingLoadedFromControl, this, [this] {
        syncSizePanel(&AmplonSizeView::UpdateFromNewFactorySetting);
        refitCropToLoadedSetting();
    });
    connect(userSettings, &SettingsTreeWidget::SettingLoadedFromControl, this, &AmplonDialog::UserSettingLoaded);
    connect(this, &FilterWindow::StepAdded, this, &AmplonDialog::CopyParametersToSelection);
    connect(report, &AmplonResizeReportView::NeedMode, modeSwitch, &AmplonModeSwitchView::ModeRequested);
    connect(modeSwitch, &AmplonModeSwitchView::ModeReport, report, &AmplonResizeReportView::UpdateMode);
    connect(modeSwitch, &AmplonModeSwitchView::ModeChanged, report, &AmplonResizeReportView::UpdateMode);
    if (cropPreview)
    {
        // The crop over the photograph, in the crop preview's scene.
        cropRectangle = cropPreview->cropItem();
        RegisterParameterControl(cropRectangle);
    }
    else
    {
        cropRectangle = new InPreviewCropRectangle;
        cropRectangle->setObjectName(QStringLiteral("cropRectangle"));
        cropRectangle->setZValue(1);
        // It lies over the whole image at the output's scale, the
        // rectangle the preview gives its scene; one the scene measures
        // from its items (no image yet) is not taken.
        auto followOutput = [this] {
            GeneralFilter const* general = GeneralFilter::instance();
            Vector2<int> const output = general ? general->outputSize() : Vector2<int>(0, 0);
            if (cropRectangle)
                cropRectangle->setImageArea(QRectF(0, 0, std::max(0, output.x), std::max(0, output.y)));
        };
        followOutput();
        if (previewScene)
            connect(previewScene, &QGraphicsScene::sceneRectChanged, this, followOutput);
        AddInPreviewControl(cropRectangle, nullptr);
    }
    // The size follows a dragged crop before the drag's undo step is taken.
    connect(cropRectangle, &InPreviewCropRectangle::AddUndoStep, this, &AmplonDialog::showResult);
    connect(cropRectangle, &InPreviewCropRectangle::CropRectangleSizeChanged, this,
            &AmplonDialog::UpdateZoomAfterCropRectangleSizeChanged);
    connect(cropRectangle, &InPreviewCropRectangle::CropRectangleSizeChanged, report,
            &AmplonResizeReportView::UpdateAfterCropRectangleSizeChanged);
}

ParameterControl* AmplonDialog::AddParameterControlToPresetGroupBox(ParameterControl* control,
                                                                    PresetGroupbox* groupbox, bool always_visible)
{
    if (!control || !groupbox)
        return control;
    control->setMinimumWidth(ControlMinimumWidth());
    RegisterParameterControl(control);
    // Each control of a group declares its own PresetDidLoad.
    if (control->metaObject()->indexOfSlot("PresetDidLoad(int,bool)") >= 0)
        connect(groupbox, SIGNAL(PresetFinishedLoading(int,bool)), control, SLOT(PresetDidLoad(int,bool)));
    else
        qWarning("A control without PresetDidLoad was put in a preset group box; it is not told of loaded presets.");
    groupbox->AddParameterControl(control, always_visible);
    return control;
}

SizeChoice AmplonDialog::sizeChoice() const
{
    // Every image of the run gets the panel's size: in Resize mode the
    // side typed last leads and the other follows each image's proportions.
    AmplonSizeModel& model = sizeView->model();
    SizeChoice choice;
    choice.unit = SizeChoice::Unit(model.Units());
    choice.width = model.WidthInUnits();
    choice.height = model.HeightInUnits();
    choice.linked = model.Mode() == ImageResizeModes::Resize;
    GeneralFilter const* general = GeneralFilter::instance();
    choice.widthLeads = general ? general->currentParameters.value(keys::WidthLastTouched, true).toBool() : true;
    choice.resolution = model.ResolutionPerInch();
    choice.resolutionUnit = model.ResolutionUnits();
    choice.autoRotate = general && parameterAsBool(general->currentParameters, keys::AutoRotate);
    return choice;
}

SizeChoice AmplonDialog::batchSizeChoice() const
{
    SizeChoice choice = sizeChoice();
    // The shown image's own size, in pixels or a physical unit, not typed
    // and no setting's: every image keeps its own ("Original Size").
    AmplonSizeModel const& model = sizeView->model();
    Vector2<int> const whole = currentSize();
    if (choice.unit != SizeChoice::Percent && !model.userChangedSize && whole.x > 0 &&
        int(std::lround(model.WidthPixels())) == whole.x && int(std::lround(model.HeightPixels())) == whole.y)
        choice.ownSize = true;
    return choice;
}

bool AmplonDialog::ShouldCropReset(ValueUpdateTrigger::source_type reason)
{
    return reason == ValueUpdateTrigger::UserEdit || reason == ValueUpdateTrigger::ParametersLoaded ||
           reason == ValueUpdateTrigger::AspectLink;
}

void AmplonDialog::WidthUIChanged(ImageSize const&, ValueUpdateTrigger::source_type reason)
{
    keepTypedSide(false, reason);
    sideChangedInPanel(reason);
}

void AmplonDialog::HeightUIChanged(ImageSize const&, ValueUpdateTrigger::source_type reason)
{
    keepTypedSide(true, reason);
    sideChangedInPanel(reason);
}

bool AmplonDialog::readingFirstImage() const
{
    IHostAdapter* adapter = Adapter();
    return shownImage < 0 && pendingImage >= 0 && adapter && adapter->imageIDs().contains(pendingImage);
}

void AmplonDialog::keepTypedSide(bool heightSide, ValueUpdateTrigger::source_type reason)
{
    // Without the image the panel has nothing to size: the text stays
    // typed and is given to the image once it is shown.
    if (reason != ValueUpdateTrigger::UserEdit || syncingSize || !readingFirstImage())
        return;
    (heightSide ? typedHeightAwaitingImage : typedWidthAwaitingImage) =
        (heightSide ? sizeView->heightField : sizeView->widthField)->text();
    typedUnitAwaitingImage = sizeView->unitCombo->currentIndex();
    showWaitNote();
}

void AmplonDialog::forgetInputAwaitingImage()
{
    typedWidthAwaitingImage.clear();
    typedHeightAwaitingImage.clear();
    typedUnitAwaitingImage = -1;
}

void AmplonDialog::replayInputAwaitingImage()
{
    if (typedUnitAwaitingImage >= 0)
    {
        // In the unit they were typed in, through the fields as typed.
        if (sizeView->unitCombo->currentIndex() != typedUnitAwaitingImage)
            sizeView->unitCombo->setCurrentIndex(typedUnitAwaitingImage);
        for (bool const heightSide : {false, true})
        {
            QString const text = heightSide ? typedHeightAwaitingImage : typedWidthAwaitingImage;
            SizeLineEdit* field = heightSide ? sizeView->heightField : sizeView->widthField;
            if (text.isEmpty())
                continue;
            field->setText(text);
            emit field->textEdited(text);
        }
    }
    forgetInputAwaitingImage();
    showWaitNote();
    if (std::exchange(okAwaitingImage, false))
        QTimer::singleShot(0, this, &AmplonDialog::OnOk);
}

void AmplonDialog::showWaitNote()
{
    if (!waitNote)
        return;
    IHostAdapter* adapter = Adapter();
    QString const name = adapter && readingFirstImage() ? QFileInfo(adapter->imageName(pendingImage)).fileName() : QString();
    QString text;
    if (!name.isEmpty())
        text = okAwaitingImage ? tr("OK waits for '%1'.").arg(name) : tr("Reading '%1'...").arg(name);
    waitNote->setText(text);
    waitNote->setToolTip(okAwaitingImage ? tr("OK is taken once the photograph is read.")
                                         : tr("Sizes typed meanwhile are kept for the photograph."));
    waitNote->setVisible(!text.isEmpty());
}

void AmplonDialog::sideChangedInPanel(ValueUpdateTrigger::source_type reason)
{
    // The size and crop the run was given stay as they were given.
    if (handedToRun)
        return;
    // A size that came with loaded parameters refits a crop not of its
    // proportions; a crop already of them, as the user placed it on this
    // image, stays where it is.
    if (reason == ValueUpdateTrigger::ParametersLoaded)
        refitCropToLoadedSetting();
    else if (ShouldCropReset(reason))
        fitCropToOutput();
    if (reason == ValueUpdateTrigger::UserEdit && !syncingSize)
    {
        documentSizePresetBox->MakeModeCustom();
        // A size typed after the preset is the later choice.
        presetAwaitingImage.clear();
        sizeAwaitingImage = QSizeF();
    }
    // Pixels that follow the resolution: the size is the box's, changed.
    if (reason == ValueUpdateTrigger::ResolutionChange && !syncingSize)
        documentSizePresetBox->MakeModeCustomWithName(presetBoxName());
    showResult();
    fitSceneToOutputSize();
}

void AmplonDialog::resetToOriginalSize()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
        return;
    FilterParameters& p = general->currentParameters;
    p.insert(keys::Height, -1.0);
    p.insert(keys::Width, -1.0);
    // The image's own size in percent too: a first image is sized from the
    // percentages of a setting in percent.
    p.insert(keys::HeightPercentage, 100.0);
    p.insert(keys::WidthPercentage, 100.0);
    p.insert(keys::OriginalHeight, -1);
    p.insert(keys::OriginalWidth, -1);
    p.insert(keys::CropLeft, 0.0);
    p.insert(keys::CropTop, 0.0);
    p.insert(keys::CropRight, 1.0);
    p.insert(keys::CropBottom, 1.0);
    // The photograph's own size is no stored setting: it keeps no category,
    // description or other language's name of the setting it came from.
    FilterParameters const none = emptySettingParameters();
    for (auto it = none.constBegin(); it != none.constEnd(); ++it)
        p.insert(it.key(), it.value());
    SettingFiles::setSettingTexts(p, tr("Original Size"), QString(), QString());
    p.insert(keys::SettingUserMade, false);
    // The photograph's own size is where a run starts: nothing changed yet,
    // whatever the setting it came from had been through.
    p.insert(keys::SettingModified, false);
    showCropOf(p);
}

void AmplonDialog::OnLastSettingsLoaded()
{
    // The last setting of an OK brings each photograph's own size back.
    sizeAwaitingImage = QSizeF();
    forgetInputAwaitingImage();
    GeneralFilter* general = GeneralFilter::instance();
    if (!general)
        return;
    general->currentParameters.insert(keys::OriginalResolution, parameterAsDouble(general->currentParameters, keys::ResizedResolution));
    resetToOriginalSize();
    syncSizePanel(&AmplonSizeView::UpdateFromNewUserSetting);
    documentSizePresetBox->MakeModeNotCustomWithName(tr("Original Size"));
    showResult();
}

void AmplonDialog::loadRunSetting()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || general->runSetting.isEmpty())
        return;
    // Taken once: it is this window's start, as if chosen before the first
    // image, so that its own size (pixels or a print size) holds for it.
    FilterParameters const setting = std::exchange(general->runSetting, FilterParameters());
    if (general->loadSettingAndNotify(setting) != 0)
        qWarning().noquote() << "The setting the run was started with could not be loaded.";
    UpdateWindowTitle();
}

void AmplonDialog::OnNeutralSettingsAsked()
{
    // The Reset is later than a preset, a setting's size or sides typed
    // waiting for the first image.
    presetAwaitingImage.clear();
    sizeAwaitingImage = QSizeF();
    forgetInputAwaitingImage();
}

void AmplonDialog::OnNeutralSettingsLoaded()
{
    resetToOriginalSize();
    syncSizePanel(&AmplonSizeView::UpdateFromNewFactorySetting);
    documentSizePresetBox->MakeModeNotCustomWithName(tr("Original Size"));
    showResult();
}

void AmplonDialog::showCropOf(FilterParameters const& p)
{
    if (!cropRectangle)
        return;
    bool const was = copyingToControls;
    copyingToControls = true;
    for (int key : cropRectangle->GetParameterKeys())
        cropRectangle->SetValueWithKey(key, p.value(key));
    copyingToControls = was;
}

void AmplonDialog::sizeFreshImage(FilterParameters& parameters) const
{
    // An image seen for the first time is sized from its own pixels: the
    // setting's percentages of it, or else its own size.
    Vector2<int> const image = currentSize();
    if (image.x <= 0 || image.y <= 0)
        return;
    bool const percent = parameterAsInt(parameters, keys::ResizeUnit) == SizeChoice::Percent;
    parameters.insert(keys::OriginalWidth, image.x);
    parameters.insert(keys::OriginalHeight, image.y);
    parameters.insert(keys::Width, percent ? image.x * parameterAsDouble(parameters, keys::WidthPercentage) / 100.0
                                           : double(image.x));
    parameters.insert(keys::Height, percent ? image.y * parameterAsDouble(parameters, keys::HeightPercentage) / 100.0
                                            : double(image.y));
}

void AmplonDialog::syncSizePanel(void (AmplonSizeView::*update)())
{
    bool const was = syncingSize;
    syncingSize = true;
    (sizeView->*update)();
    syncingSize = was;
}

SaveOptions AmplonDialog::saveOptions() const
{
    SaveOptions options;
    options.replaceOriginal = replaceButton->isChecked();
    options.nameSuffix = suffixEdit->text();
    options.jpegQuality = qualityBox->value();
    return options;
}

void AmplonDialog::OnOk()
{
    // Return outside a field reaches here without the button: a size that
    // cannot be made is no run either way.
    if (!sizeView->refusal().isEmpty())
        return;
    // Before the first image is shown with its setting applied, the run
    // waits for it and says so.
    if (shownImage < 0)
    {
        if (readingFirstImage())
        {
            okAwaitingImage = true;
            showWaitNote();
        }
        return;
    }
    if (!savesFiles())
    {
        dropHostSwitch();
        FilterWindow::OnOk();
        return;
    }
    SaveOptions const options = saveOptions();
    if (!options.replaceOriginal && options.nameSuffix.isEmpty())
    {
        ShellMessages::warning(this, tr("Give the name ending of the enlarged files, or choose to replace the originals."));
        return;
    }
    if (options.replaceOriginal &&
        !ShellMessages::question(this, tr("The enlarged images will replace the original files, which cannot be "
                                          "restored afterwards. Replace them?")))
        return;
    dropHostSwitch();
    FilterWindow::OnOk();
}

void AmplonDialog::PrepareForOk()
{
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        handedToRun = true;
        general->sizeChoice = batchSizeChoice();
        general->saveOptions = saveOptions();
        general->currentParameters = parametersForImage();
        // The host duplicates the image before the render as the
        // preferences say.
        general->currentParameters.insert(
            keys::DuplicateImage, QSettings().value(QStringLiteral("FilterDialog/Duplicate"), false).toBool());
    }
}

void AmplonDialog::filesAdded(QList<int> ids)
{
    // The first file of a new burst of additions is the one shown; files
    // that follow within the burst join the batch behind it.
    bool const newBurst = !batchLoadClock.isValid() || batchLoadClock.elapsed() > BatchLoadBurstMs;
    updateImagesFromHost();
    if (ids.isEmpty() || !newBurst)
        return;
    batchLoadClock.start();
    for (int row = 0; row < imageList->count(); ++row)
        if (imageList->fileIndexAt(row) == ids.first() && imageList->currentRow() != row)
        {
            imageList->setCurrentRowAnimated(row, QItemSelectionModel::NoUpdate, false, false, false);
            makeCurrent(row);
        }
}

void AmplonDialog::updateImagesFromHost()
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return;
    // The images the window opens with are the first burst.
    if (!batchLoadClock.isValid())
        batchLoadClock.start();
    updating = true;
    QList<int> const ids = adapter->imageIDs();
    // The rows of images that left go; the images new to the batch are
    // appended behind the rows that stay, which keep their place, their
    // picture and the list's scroll. Another order is listed anew.
    QList<int> gone;
    for (int row = 0; row < imageList->count(); ++row)
        if (!ids.contains(imageList->fileIndexAt(row)))
            gone.append(imageList->fileIndexAt(row));
    // The strip makes the row before a removed current one current (the
    // image the user went to and that could not be read, say); the change
    // it sends is acted on below, once the list is whole again.
    int const currentRow = imageList->currentRow();
    bool const currentGone = currentRow >= 0 && gone.contains(imageList->fileIndexAt(currentRow));
    if (!gone.isEmpty())
        imageList->filesRemoved(gone);
    for (int row = 0; row < imageList->count(); ++row)
        if (imageList->fileIndexAt(row) != ids.value(row, -1))
        {
            imageList->clear();
            break;
        }
    // Sizes measured of images that left the batch go with them.
    for (auto it = originalSizeCache.begin(); it != originalSizeCache.end();)
        it = ids.contains(it.key()) ? std::next(it) : originalSizeCache.erase(it);
    for (int id : thumbnailRenders.keys())
        if (!ids.contains(id))
        {
            thumbnailRenders.remove(id);
            fetchedSources.remove(id);
            centreUnread.remove(id);
            keptMeasures.remove(id);
        }
    for (int id : adapter->imageIDs())
    {
        if (!thumbnailRenders.contains(id))
            ResetThumbnailRender(id);
        // An image new to the run starts from the current setting.
        if (adapter->imageParameters(id).isEmpty())
        {
            FilterParameters fresh;
            FillNewImageParameters(fresh);
            adapter->setImageParameters(id, fresh);
        }
        if (imageList->rowOf(id) >= 0)
            continue;
        QString const name = adapter->imageName(id);
        imageList->addImage(id, ThumbnailRender(id).drawn, name.isEmpty() ? adapter->currentImageName() : QFileInfo(name).fileName(),
                            name);
    }
    // The image shown stays current when it is still in the batch, brought
    // into sight as the strip does for a current image it is given.
    auto showAsCurrent = [this](int row) {
        imageList->setCurrentRowAnimated(row, QItemSelectionModel::ClearAndSelect, false, false, false);
    };
    if (!currentGone || imageList->currentRow() < 0)
        for (int row = 0; row < imageList->count(); ++row)
            if (imageList->fileIndexAt(row) == shownImage && shownImage == adapter->currentImageID())
                showAsCurrent(row);
    updating = false;
    if (imageList->count() > 0 && imageList->currentRow() < 0)
    {
        // The first image of the batch is the one the window starts on.
        showAsCurrent(0);
        makeCurrent(0);
    }
    else if (currentGone)
        makeCurrent(imageList->currentRow());
    imageList->selectAll();
    updateOkButton();
    // The batch buttons and list only where there is a batch.
    ShowBatchControls(imageList->count());
    okButton->setText(okText(imageList->count()));
    // Alt+O stays OK's key whatever it reads.
    okButton->setShortcut(QKeySequence(Qt::ALT | Qt::Key_O));
    okButton->setToolTip(okToolTip(imageList->count()));
    cancelButton->setToolTip(imageList->count() > 1 ? tr("Cancels the filter and closes the preview window.  All "
                                                         "previous work will be lost.")
                                                    : tr("Cancels the filter and closes the preview window"));
    // With the list folded or not shown, typing goes to the size.
    if (!imageList->isVisibleTo(this) && (!focusWidget() || focusWidget() == imageList))
        sizeView->widthField->setFocus(Qt::OtherFocusReason);
    showResult();
    RefreshCurrentThumbnail();
}

namespace {

// The part of the image the output keeps: its crop in the crop mode, else
// all of it.
QRectF KeptPart(FilterParameters const& p)
{
    if (parameterAsInt(p, keys::RetargetMethod) != keys::RetargetCrop)
        return QRectF(0, 0, 1, 1);
    double const left = parameterAsDouble(p, keys::CropLeft);
    double const top = parameterAsDouble(p, keys::CropTop);
    QRectF const crop(left, top, parameterAsDouble(p, keys::CropRight) - left,
                      parameterAsDouble(p, keys::CropBottom) - top);
    return crop.isValid() ? crop & QRectF(0, 0, 1, 1) : QRectF(0, 0, 1, 1);
}

// What of p shapes a thumbnail's pixels beyond its geometry: without the
// keys that name the setting, steer the window or flag the run, and without
// the mode and crop, which reach the picture only through the part kept.
FilterParameters ThumbnailLook(FilterParameters p)
{
    for (int key : {keys::SettingName, keys::SettingCategory, keys::SettingDescription, keys::SettingModified,
                    keys::SettingUserMade, keys::SettingNames, keys::SettingCategories, keys::SettingDescriptions,
                    keys::DocumentSize, keys::SizeDisclosure, keys::WidthLastTouched, keys::ResizeUnit,
                    keys::WidthPercentage, keys::HeightPercentage, keys::RenderRun, keys::AutoRotate,
                    keys::DuplicateImage, keys::ValidScriptParameters, keys::ScriptMarker, keys::CreateNewLayer,
                    keys::LayerName, keys::SmartCropCenterX, keys::SmartCropCenterY, keys::RetargetMethod,
                    keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom})
        p.remove(key);
    return p;
}

// What the host tells a render of one image, as the full render has it.
struct ThumbnailFlags
{
    int imageProperty = 0;
    bool maskFromTransparency = false;
    bool batchCapable = false;
};

// A thumbnail as the render makes it: the thumbnail filter's pipeline on the
// source at thumbnail size, at the thumbnail's scale. Null when it does not
// render (aborted, or it failed: the last thumbnail stays).
QImage RenderThumbnail(std::shared_ptr<Filter> const& filter, QImage const& source, FilterParameters const& parameters,
                       FilterWindow::ThumbnailRenderState const& state, double scale, ThumbnailFlags const& flags,
                       AbortTester& abort)
{
    ThumbnailRenderJob job;
    job.filter = filter;
    job.parameters = parameters;
    job.source = RgbPixels(source);
    job.scaledSourceArea = IntRect(0, 0, state.sourceArea.width(), state.sourceArea.height());
    job.outputArea = IntRect(0, 0, state.destinationArea.width(), state.destinationArea.height());
    job.scale = scale;
    job.imageProperty = flags.imageProperty;
    job.maskFromTransparency = flags.maskFromTransparency;
    job.batchCapable = flags.batchCapable;
    job.abortTester = &abort;
    BFResult const result = job.Render();
    if (!result.Succeeded())
    {
        if (result.code != BFResult::kAborted)
            qWarning("A batch thumbnail did not render (%d); the last one stays.", result.code);
        return QImage();
    }
    return PictureWithAlpha(RgbPicture(*job.output, job.output->organization), *job.output, job.output->organization);
}

} // namespace

bool AmplonDialog::FetchThumbnailSource(int imageIndex, ThumbnailRenderState& state)
{
    auto it = fetchedSources.find(imageIndex);
    if (it == fetchedSources.end())
        return false;
    state.source = *it;
    fetchedSources.erase(it);
    return true;
}

void AmplonDialog::RefreshCurrentThumbnail()
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter const* general = GeneralFilter::instance();
    // A host plug-in's launch has its strip where the host allows batches.
    if (!adapter || !BatchCapable() || !general || !general->filter || thumbnailRunning)
        return;
    int const side = imageList->maximumItemSize();
    for (int id = imageList->takeNearestPending(); id >= 0; id = imageList->takeNearestPending())
    {
        if (!thumbnailRenders.contains(id) || unreadableThumbnails.contains(id))
            continue;
        FilterParameters const p = id == shownImage ? parametersForImage() : adapter->imageParameters(id);
        // Its own size is still being read or measured: drawn from a size
        // that is not its own it would be a blur. It is queued again when
        // the size comes.
        if ((measuring.contains(id) || id == pendingImage) && parameterAsInt(p, keys::OriginalWidth) <= 0)
            continue;
        ThumbnailRenderState const last = ThumbnailRender(id);
        ThumbnailRenderState next = last;
        if (next.source.isNull() && !FetchThumbnailSource(id, next))
        {
            // Its file is being read whole for its size: the thumbnail
            // comes with it.
            if (readingWhole.contains(id))
                continue;
            // The host has not handed its pixels over yet: it is asked
            // again when they may have come.
            if (!readThumbnailSource(id))
            {
                awaitingHost.insert(id);
                continue;
            }
            return;
        }
        double scale = 1.0;
        ComputeThumbnailGeometry(*general->filter, next.source.size(), side, p, next.sourceArea,
                                 next.destinationArea, scale);
        next.keptPart = KeptPart(p);
        next.look = ThumbnailLook(p);
        // A change that leaves the picture as it is draws nothing.
        if (!last.drawn.isNull() && next.drawsAs(last))
            continue;
        StoreThumbnailRender(id, next);
        thumbnailRunning = true;
        auto* watcher = new QFutureWatcher<DrawnThumbnail>(this);
        connect(watcher, &QFutureWatcher<DrawnThumbnail>::finished, this, [this, watcher, id, next, p] {
            DrawnThumbnail made = watcher->result();
            QImage const drawn = made.drawn;
            watcher->deleteLater();
            thumbnailRunning = false;
            auto it = thumbnailRenders.find(id);
            // Left the run, or its picture changed meanwhile: that one is
            // queued.
            if (it != thumbnailRenders.end() && it->drawsAs(next) && !drawn.isNull())
            {
                it->drawn = drawn;
                it->drawnWith = p;
                imageList->updateImage(id, drawn, std::move(made.pictures));
                emit thumbnailDrawn(id);
            }
            RefreshCurrentThumbnail();
        });
        // A filter of the thumbnails' own: the dialog's renders the preview.
        if (!thumbnailFilter)
            thumbnailFilter = CreateFilter(general->filter->filterName());
        std::shared_ptr<Filter> const filter = thumbnailFilter;
        std::shared_ptr<LowPriorityAbort> const abort = thumbnailAbort;
        ThumbnailFlags flags;
        flags.imageProperty = adapter->imageProperty(id);
        flags.maskFromTransparency = adapter->maskFromLayerTransparency();
        flags.batchCapable = BatchCapable();
        // The strip's pictures of it are made there too: the window only
        // takes them over.
        watcher->setFuture(QtConcurrent::run([filter, next, p, scale, flags, abort, side] {
            DrawnThumbnail made;
            made.drawn = RenderThumbnail(filter, next.source, p, next, scale, flags, *abort);
            made.pictures = MultipleThumbnailsWidget::itemPictures(made.drawn, side);
            return made;
        }));
        return;
    }
}

bool AmplonDialog::readThumbnailSource(int id)
{
    IHostAdapter* adapter = Adapter();
    auto* standalone = qobject_cast<StandaloneHostAdapter*>(adapter);
    int const side = imageList->maximumItemSize();
    std::shared_ptr<BFImageBuffer const> const held =
        standalone ? nullptr : adapter->thumbnailSource(id, QSize(side, side));
    if (!standalone && !held)
        return false;
    // One file at a time on the pool, nearest to the current image first;
    // the window only draws the result.
    thumbnailRunning = true;
    QString const path = adapter->imageName(id);
    bool const withCentre = !centreCrop;
    if (IsTiff(path))
        readingWhole.insert(id);
    auto* watcher = new QFutureWatcher<SourceRead>(this);
    int const resends = hostResends.value(id);
    connect(watcher, &QFutureWatcher<SourceRead>::finished, this, [this, watcher, id, resends] {
        SourceRead const read = watcher->result();
        watcher->deleteLater();
        thumbnailRunning = false;
        readingWhole.remove(id);
        // Read from pixels the host has replaced since: read again.
        if (hostResends.value(id) != resends)
        {
            imageList->queueImage(id);
            RefreshCurrentThumbnail();
            return;
        }
        if (read.thumbnail.isNull())
            stripFileUnread(id, read.verdict, read.damage, read.stamp);
        else
            damageSeen.remove(id);
        if (!read.thumbnail.isNull() && thumbnailRenders.contains(id))
        {
            fetchedSources.insert(id, read.thumbnail);
            imageList->queueImage(id);
        }
        if (read.measured)
            wholeReadMeasured(id, read.measure);
        RefreshCurrentThumbnail();
    });
    // The job holds the abort source: it may outlive the window.
    std::shared_ptr<LowPriorityAbort> const abort = thumbnailAbort;
    // The screen's profile is taken here: the job may outlive the window.
    QByteArray const screen = DisplayProfile::current();
    if (held)
    {
        PixelOrganization const organization = adapter->inputPixelOrganization(held.get());
        // Shown in the colours the preview shows, corrected on the pool as
        // its pixels are.
        ScreenCorrection const corrected = ScreenCorrectionOf(*adapter);
        watcher->setFuture(QtConcurrent::run([held, organization, side, corrected, abort] {
            SourceRead read;
            read.thumbnail = HeldStripSource(*held, organization, side, corrected, *abort);
            return read;
        }));
        return true;
    }
    watcher->setFuture(QtConcurrent::run(
        [path, side, screen, withCentre, abort] { return ThumbnailOf(path, side, screen, withCentre, *abort); }));
    return true;
}

void AmplonDialog::stripFileUnread(int id, StripFileVerdict::Verdict verdict, QString const& damage,
                                   StripFileVerdict::Stamp const& stamp)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter || !adapter->imageIDs().contains(id))
        return;
    auto const readAgainLater = [this, id] {
        QTimer::singleShot(kStripRetryMs, this, [this, id] {
            if (!thumbnailRenders.contains(id) || !isVisible())
                return;
            imageList->queueImage(id);
            RefreshCurrentThumbnail();
        });
    };
    // The image shown, or on its way, has its own load to say why; a run
    // or an upload under way keeps its images.
    bool const busy = id == pendingImage || id == adapter->currentImageID() || renderRunning || uploading;
    bool const failed = verdict == StripFileVerdict::Damaged || verdict == StripFileVerdict::Refused;
    if (verdict == StripFileVerdict::NotYet || (failed && busy && id != shownImage))
    {
        readAgainLater();
        return;
    }
    // Of a kind no reader takes: it leaves the batch at once, said without
    // taking the keyboard from a field being typed in.
    auto const dropFromBatch = [&] {
        damageSeen.remove(id);
        adapter->removeImages({id});
        updateImagesFromHost();
        ShellMessages::notice(this, damage);
    };
    if (verdict == StripFileVerdict::Refused && !busy)
    {
        dropFromBatch();
        return;
    }
    // Read by the program's own reader, or the image shown: its
    // placeholder stays.
    if (verdict != StripFileVerdict::Damaged || busy)
    {
        unreadableThumbnails.insert(id);
        return;
    }
    // One failed read may be the disk's or the network's moment, not the
    // file's: it leaves with its edits only when read again a while later,
    // unchanged, it fails the same way.
    auto const seen = damageSeen.constFind(id);
    bool const same = seen != damageSeen.constEnd() && seen->stamp == stamp && seen->message == damage;
    if (!same)
        damageSeen.insert(id, SeenDamage{stamp, damage});
    // Another read begun meanwhile (the strip's beside the measure's) is
    // no second look.
    if (!same || stamp.takenMs - seen->stamp.takenMs < kStripRetryMs)
    {
        readAgainLater();
        return;
    }
    dropFromBatch();
}

void AmplonDialog::dropThumbnailSource(int id)
{
    ++hostResends[id];
    fetchedSources.remove(id);
    auto it = thumbnailRenders.find(id);
    if (it == thumbnailRenders.end())
        return;
    // The picture drawn stays shown until the new one replaces it.
    it->source = QImage();
    imageList->queueImage(id);
    RefreshCurrentThumbnail();
}

void AmplonDialog::wholeReadMeasured(int id, ImageMeasure const& measure)
{
    // Asked for while the file was read: it is answered now; else it is
    // kept until asked for.
    if (measuring.remove(id))
        imageMeasured(id, measure);
    else if (!measure.size.isEmpty())
        keptMeasures.insert(id, measure);
}

void AmplonDialog::makeCurrent(int row)
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    if (updating || !adapter || !general || row < 0 || row >= imageList->count())
        return;
    int const id = imageList->item(row)->data(Qt::UserRole).toInt();
    if (id == shownImage && pendingImage < 0)
        return;
    // A file is read on the pool; the window shows the image left until the
    // one asked for is there.
    auto* standalone = qobject_cast<StandaloneHostAdapter*>(adapter);
    if (standalone && adapter->currentImageID() != id)
    {
        pendingImage = id;
        standalone->requestCurrentImage(id);
        return;
    }
    // A host plug-in hands the pixels over on a worker; the click back to
    // the image shown drops one still on its way.
    auto* remote = qobject_cast<RemoteHostAdapter*>(adapter);
    if (remote && id == shownImage && adapter->currentImageID() == id)
    {
        pendingImage = -1;
        remote->dropFetch();
        // Its own pixels, dropped with the switch's read, are asked again.
        if (!heldHostPixels(id))
            fetchHostPixels(id, true);
        return;
    }
    if (remote && (adapter->currentImageID() != id || pendingImage >= 0))
    {
        dropHostFetch();
        pendingImage = id;
        remote->fetchAhead(id);
        return;
    }
    pendingImage = -1;
    if (!standalone && adapter->currentImageID() != id && !makeCurrentAtHost(id))
        return;
    showImage(id);
}

void AmplonDialog::hostImageFetched(int id, bool handedOver)
{
    // The second ask of an image refused once.
    if (refusalAskedAgain.remove(id) && id != pendingImage && id != hostFetch.id)
    {
        auto* remote = qobject_cast<RemoteHostAdapter*>(Adapter());
        // Not asked a third time: refused otherwise, it stays.
        if (!handedOver && remote && remote->refusedByHost(id))
            dropRefusedImage(id);
        return;
    }
    if (id == hostFetch.id && pendingImage < 0)
    {
        hostPixelsFetched(id, handedOver);
        return;
    }
    if (id != pendingImage)
        return;
    // The host's current image stays while workers read it.
    if (renderRunning || uploading)
    {
        dropHostSwitch();
        return;
    }
    pendingImage = -1;
    if (!handedOver)
    {
        keepHostImage(id);
        dropRefusedImage(id);
        return;
    }
    if (Adapter()->currentImageID() != id && !makeCurrentAtHost(id))
        return;
    showImage(id);
}

void AmplonDialog::dropHostSwitch()
{
    auto* remote = qobject_cast<RemoteHostAdapter*>(Adapter());
    if (!remote || pendingImage < 0)
        return;
    pendingImage = -1;
    remote->dropFetch();
    selectStripRowOf(shownImage);
}

void AmplonDialog::selectStripRowOf(int id)
{
    bool const was = updating;
    updating = true;
    for (int row = 0; row < imageList->count(); ++row)
        if (imageList->fileIndexAt(row) == id)
            imageList->setCurrentRow(row, QItemSelectionModel::ClearAndSelect);
    updating = was;
}

bool AmplonDialog::makeCurrentAtHost(int id)
{
    IHostAdapter* adapter = Adapter();
    int const previous = adapter->currentImageID();
    // The host's pixels change under the preview: its render stops first.
    if (previewPane)
        previewPane->stopRendering();
    if (adapter->setCurrentImage(id, true))
        return true;
    adapter->setCurrentImage(previous, true);
    keepHostImage(id);
    return false;
}

void AmplonDialog::dropRefusedImage(int id)
{
    // Refused by the host itself twice over, not lost on the way: the image
    // leaves the batch with its settings, where the host lets images go.
    auto* remote = qobject_cast<RemoteHostAdapter*>(Adapter());
    if (!remote || id == remote->currentImageID())
        return;
    // Refused once: it may be the host's moment (its memory, its disk), so
    // its pixels are asked for once more before it goes.
    if (!remote->refusedByHost(id))
    {
        if (remote->refusedOnceByHost(id) && pendingImage < 0 && !refusalAskedAgain.contains(id))
        {
            refusalAskedAgain.insert(id);
            remote->fetchAhead(id);
        }
        return;
    }
    remote->removeImages({id});
    if (remote->imageIDs().contains(id))
        return;
    awaitingHost.remove(id);
    updateImagesFromHost();
}

void AmplonDialog::keepHostImage(int id)
{
    IHostAdapter* adapter = Adapter();
    int const kept = adapter->currentImageID();
    qWarning("The host could not make image %d current; image %d stays.", id, kept);
    // The strip shows the image that stays as the current one.
    selectStripRowOf(kept);
    // Refused as the window opens, nothing is shown yet: the kept image
    // is, with its own parameters.
    if (kept != shownImage)
    {
        if (kept >= 0)
            showImage(kept);
        return;
    }
    // Its controls stay as they are.
    showPreviewOfCurrentImage();
    if (previewPane)
        previewPane->imageChanged();
    ReloadSettingTrees();
}

void AmplonDialog::imageReady(ImageID id, bool loaded)
{
    if (id != pendingImage)
        return;
    pendingImage = -1;
    if (!loaded)
    {
        updateImagesFromHost();
        // Nothing left to enlarge: say so before the program ends.
        if (IHostAdapter* adapter = Adapter(); adapter && adapter->imageIDs().isEmpty())
        {
            ShellMessages::warning(this, tr("None of the images could be read, so there is nothing to enlarge. "
                                            "Amplon 3 closes."));
            CloseForWantOfImages();
        }
        return;
    }
    UpdateForNewImageLoaded(shownImage, id);
}

namespace {

// A host's map that names a stored setting is read from its file when the
// image is shown; a key added to it would make it a setting of its own.
bool NamesStoredSetting(FilterParameters const& p)
{
    return p.size() == 4 && p.contains(keys::SettingCategory) && p.contains(keys::SettingUserMade) &&
           p.contains(keys::SettingName);
}

} // namespace

bool AmplonDialog::UpdateForNewImageLoaded(int previous, int id)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter || id < 0 || !adapter->imageIDs().contains(id))
        return false;
    // Sizes no reading of this image gave are dropped before its own
    // rectangle is stored; a size read before, and what a paste made of
    // it, stay.
    if (adapter->isStandalone() && !originalSizeCache.contains(id))
    {
        FilterParameters p = adapter->imageParameters(id);
        if (!p.isEmpty() && !NamesStoredSetting(p))
        {
            clearImageSizeParameters(p);
            adapter->setImageParameters(id, p);
        }
    }
    Q_UNUSED(previous);
    showImage(id);
    return shownImage == id;
}

void AmplonDialog::showImage(int id)
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    if (!adapter || !general)
        return;
    // The image left keeps its own parameters, edits made while the next
    // one was read among them; the next one shows its own, or the current
    // setting over its whole area.
    if (shownImage >= 0 && shownImage != id && adapter->imageIDs().contains(shownImage))
        adapter->setImageParameters(shownImage, parametersForImage());
    int const previous = shownImage;
    shownImage = id;
    // An image not sized yet is sized from its own pixels below, whatever
    // size a paste gave it before its size was known.
    FilterParameters const before = adapter->imageParameters(id);
    bool const fresh = parameterAsInt(before, keys::OriginalWidth) <= 0 || parameterAsDouble(before, keys::Width) <= 0;
    if (adapter->currentImageID() == id)
        storeLoadedImage(id, adapter->layerArea());
    FilterParameters own = adapter->imageParameters(id);
    // An image seen for the first time starts from the current setting with
    // its own whole area and centre still to be measured.
    if (own.isEmpty())
        FillNewImageParameters(own);
    general->loadSetting(own);
    if (fresh)
        sizeFreshImage(general->currentParameters);
    bool const awaitedSize = fresh && previous < 0 && !sizeAwaitingImage.isEmpty();
    if (awaitedSize)
    {
        general->currentParameters.insert(keys::Width, sizeAwaitingImage.width());
        general->currentParameters.insert(keys::Height, sizeAwaitingImage.height());
    }
    sizeAwaitingImage = QSizeF();
    showSettingOfImage(previous, id);
    // The size panel re-reads the image once its box state is set and its
    // parameters are stored.
    emit currentImageChanged();
    if (awaitedSize)
    {
        // The crop takes the proportions of the size chosen before the
        // image came, as that choice's, not as an edit.
        bool const was = std::exchange(syncingSize, true);
        fitCropToOutput();
        syncingSize = was;
    }
    if (previous != id)
        ReloadSettingTrees();
    showPreviewOfCurrentImage();
    if (previewPane)
        previewPane->imageChanged();
    showResult();
    // OK waits for the first image, which has its setting applied now.
    updateOkButton();
    AddStepToUndoStack();
    // Its thumbnail is drawn from its own parameters now.
    imageList->queueImage(id);
    RefreshCurrentThumbnail();
    if (previous < 0 && shownImage == id && !presetAwaitingImage.isEmpty())
        loadPresetAwaitingImage();
    if (previous < 0 && shownImage == id)
        replayInputAwaitingImage();
}

void AmplonDialog::loadPresetAwaitingImage()
{
    QString const descriptor = std::exchange(presetAwaitingImage, QString());
    bool const was = std::exchange(replayingPreset, true);
    documentSizePresetBox->LoadPreset(presetAwaitingImageIsUsers ? 1 : 0, descriptor);
    replayingPreset = was;
    documentSizePresetBox->RebuildPresetMenus();
}

FilterParameters AmplonDialog::parametersForImage() const
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general)
        return FilterParameters();
    // Without an image there is nothing to size: the setting stays as it
    // came, for the first image to apply.
    if (currentSize().x <= 0)
        return general->currentParameters;
    return sizeChoice().Applied(general->currentParameters, currentSize());
}

Vector2<int> AmplonDialog::keptSize() const
{
    GeneralFilter const* general = GeneralFilter::instance();
    Vector2<int> const whole = currentSize();
    if (!general || whole.x <= 0 || whole.y <= 0)
        return whole;
    IntRect const kept = CroppedSourceArea(general->currentParameters, IntRect(0, 0, whole.x, whole.y), 0,
                                           Vector2<double>(0.5, 0.5));
    return kept.Size();
}

void AmplonDialog::showPreviewOfCurrentImage()
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    // A host picture still being scaled is for a preview no longer asked for.
    ++hostScales;
    Vector2<int> const whole = currentSize();
    int const id = adapter ? adapter->currentImageID() : -1;
    // Shared with the centre's measure on the pool.
    std::shared_ptr<Image<unsigned char> const> const pixels = general ? currentPixels() : nullptr;
    if (!adapter || !general || whole.x <= 0 || whole.y <= 0 || (!pixels && !scaleHostPixels(id, cropPreview != nullptr)))
    {
        if (cropPreview)
            cropPreview->setImage(QImage());
        return;
    }
    Vector2<int> const size = pixels ? Vector2<int>(pixels->Width(), pixels->Height())
                                     : StandaloneHostAdapter::PreviewSize(whole);
    double const scale = std::min(1.0, 1024.0 / std::max(whole.x, whole.y));
    // The centre of interest is measured once per image and kept with it;
    // for pixels still being scaled, when they come.
    if (pixels && !HasCentre(general->currentParameters) && !centreCrop)
        measureShownCentre(id, pixels);
    if (cropRectangle)
        cropRectangle->setCropRect(InPreviewCropRectangle::Fractions());
    showCropOf(general->currentParameters);
    if (cropPreview)
        cropPreview->setImageSize(QSize(size.x, size.y), scale);
    ManageinPreviewControlVisibility();
    if (pixels && cropPreview)
        showCropPicture(pixels, adapter->inputPixelOrganization());
}

std::shared_ptr<BFImageBuffer const> AmplonDialog::heldHostPixels(int id) const
{
    auto* remote = qobject_cast<RemoteHostAdapter*>(Adapter());
    return remote && id >= 0 && id == remote->currentImageID() ? remote->thumbnailSource(id, QSize()) : nullptr;
}

bool AmplonDialog::scaleHostPixels(int id, bool show)
{
    std::shared_ptr<BFImageBuffer const> const source = heldHostPixels(id);
    // The crop preview takes a picture of the size it was given only.
    Vector2<int> const size = StandaloneHostAdapter::PreviewSize(currentSize());
    if (size.x <= 0 || size.y <= 0)
        return false;
    if (!source)
        return fetchHostPixels(id, show);
    if (source->area.IsEmpty())
        return false;
    scalingImage = id;
    PixelOrganization const organization = Adapter()->inputPixelOrganization();
    int const generation = hostScales;
    using Scaled = std::shared_ptr<Image<unsigned char> const>;
    auto* watcher = new QFutureWatcher<Scaled>(this);
    connect(watcher, &QFutureWatcher<Scaled>::finished, this, [this, watcher, id, show, generation, source] {
        Scaled const pixels = watcher->result();
        watcher->deleteLater();
        hostPixelsScaled(id, show && generation == hostScales, source, pixels);
    });
    // The job holds the host's pixels itself: the host may drop them, or
    // the window go, while it scales.
    watcher->setFuture(QtConcurrent::run([source, organization, size]() -> Scaled {
        return PixelReduction::EightBit(*source, organization, size, QThread::idealThreadCount(),
                                        "The host image for the crop preview");
    }));
    return true;
}

void AmplonDialog::hostPixelsScaled(int id, bool show, std::shared_ptr<BFImageBuffer const> const& source,
                                    std::shared_ptr<Image<unsigned char> const> const& pixels)
{
    if (scalingImage == id)
        scalingImage = -1;
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    // Another image is shown now, or the host sent this one anew.
    if (!pixels || !adapter || !general || id != shownImage || heldHostPixels(id) != source)
        return;
    hostScaled = {source, pixels};
    if (show)
        showCropPicture(pixels, adapter->inputPixelOrganization());
    if (!HasCentre(general->currentParameters) && !centreCrop)
        measureShownCentre(id, pixels);
}

bool AmplonDialog::fetchHostPixels(int id, bool show)
{
    // A switch on its way reads its own image; this one's would replace it.
    auto* remote = qobject_cast<RemoteHostAdapter*>(Adapter());
    if (!remote || id < 0 || id != remote->currentImageID() || pendingImage >= 0)
        return false;
    scalingImage = id;
    if (hostFetch.id != id || show)
        hostFetch = {id, show, hostScales};
    // The host hands them over on the adapter's worker: the window goes on
    // meanwhile, and may go before they come.
    remote->fetchAhead(id);
    return true;
}

void AmplonDialog::hostPixelsFetched(int id, bool handedOver)
{
    HostFetch const fetch = hostFetch;
    hostFetch = HostFetch();
    if (scalingImage == id)
        scalingImage = -1;
    IHostAdapter* adapter = Adapter();
    if (!adapter || id != shownImage || id != adapter->currentImageID())
        return;
    // The adapter said why; the middle stands for the centre from now on.
    if (!handedOver)
    {
        centreUnread.insert(id);
        return;
    }
    // Taken as they came, without a second read; then scaled as held ones.
    adapter->setCurrentImage(id, true);
    scaleHostPixels(id, fetch.show && fetch.generation == hostScales);
}

void AmplonDialog::dropHostFetch()
{
    if (hostFetch.id >= 0 && scalingImage == hostFetch.id)
        scalingImage = -1;
    hostFetch = HostFetch();
}

void AmplonDialog::showCropPicture(std::shared_ptr<Image<unsigned char> const> const& pixels,
                                   PixelOrganization const& organization)
{
    // The picture is the crop preview's only.
    if (!cropPreview)
        return;
    int const shown = ++cropPictures;
    ScreenCorrection const corrected = ScreenCorrectionOf(*Adapter());
    if (!corrected.onAnyThread())
    {
        // A host that corrects on the GUI thread only.
        cropPreview->setPicture(CorrectedPicture(*Adapter(), *pixels, organization));
        return;
    }
    // Corrected, and in the pixmap's own layout, on the pool: the window
    // only takes the picture over.
    auto* watcher = new QFutureWatcher<QImage>(this);
    connect(watcher, &QFutureWatcher<QImage>::finished, this, [this, watcher, shown] {
        QImage picture = watcher->result();
        watcher->deleteLater();
        // Another image was shown meanwhile: its picture follows.
        if (shown == cropPictures)
            cropPreview->setPicture(std::move(picture));
    });
    watcher->setFuture(QtConcurrent::run([pixels, organization, corrected] {
        return CorrectedPicture(corrected, *pixels, organization).convertToFormat(QImage::Format_RGB32);
    }));
}

bool AmplonDialog::IsPreviewParameter(int key) const
{
    // The crop, the unit and the flags of the run change no pixel of the
    // preview, which shows the whole image: a crop dragged renders nothing.
    static QSet<int> const unseen = {keys::CropLeft,  keys::CropRight,        keys::CropTop,
                                     keys::CropBottom, keys::ResizeUnit,       keys::AutoRotate,
                                     keys::RenderRun,  keys::Scripted,         keys::DuplicateImage,
                                     keys::OriginalWidth, keys::OriginalHeight, keys::WidthLastTouched};
    return !unseen.contains(key);
}

void AmplonDialog::followModeWithTools(int mode)
{
    // Only the crop mode has a control over the preview: each mode stored,
    // the user's or a loaded one, brings its tool.
    bool const crop = mode == keys::RetargetCrop;
    if (inPreviewButton)
        inPreviewButton->setEnabled(crop);
    if (crop)
        setInPreviewTool();
    else
        setHandDrag();
}

void AmplonDialog::OnParameterValueChanged(int key, QVariant const& value)
{
    switch (key)
    {
    case keys::RetargetMethod:
        followModeWithTools(value.toInt());
        ManageinPreviewControlVisibility();
        // Values pushed to the controls are followed by one refresh of
        // their own; a click is followed here.
        if (!copyingToControls)
            showResult();
        fitSceneToOutputSize();
        break;
    case keys::CropLeft:
    case keys::CropTop:
    case keys::CropRight:
    case keys::CropBottom:
    case keys::Width:
    case keys::Height:
        updateTuningControlsEnabled();
        break;
    default:
        break;
    }
}

void AmplonDialog::clearImageSizeParameters(FilterParameters& p)
{
    p.insert(keys::OriginalWidth, -1);
    p.insert(keys::OriginalHeight, -1);
    p.insert(keys::Width, -1.0);
    p.insert(keys::Height, -1.0);
}

void AmplonDialog::FillNewImageParameters(FilterParameters& p) const
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!general)
        return;
    // The shown image's centre of interest and crop are its own: the new
    // one gets a whole crop and a centre still to be measured.
    p = PasteToImage(general->currentParameters, FilterParameters());
    clearImageSizeParameters(p);
}

void AmplonDialog::storeLoadedImage(int id, IntRect const& area)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter || area.IsEmpty() || !adapter->imageIDs().contains(id))
        return;
    originalSizeCache.insert(id, QSize(area.right - area.left, area.bottom - area.top));
    FilterParameters p = adapter->imageParameters(id);
    if (NamesStoredSetting(p))
        return;
    if (p.isEmpty())
        FillNewImageParameters(p);
    p.insert(keys::OriginalHeight, area.bottom - area.top);
    p.insert(keys::OriginalWidth, area.right - area.left);
    adapter->setImageParameters(id, p);
}

void AmplonDialog::fitSceneToOutputSize()
{
    GeneralFilter const* general = GeneralFilter::instance();
    if (!previewPane || !general)
        return;
    Vector2<int> const output = general->outputSize();
    QRectF const wanted(0, 0, output.x, output.y);
    // QRectF compares fuzzily.
    bool const changed = previewPane->sceneRect() != wanted;
    previewPane->setSceneRect(wanted);
    if (changed)
        previewPane->zoomFit();
}

void AmplonDialog::UpdateZoomAfterCropRectangleSizeChanged()
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!previewPane || !general)
        return;
    // The output size of the crop just dragged.
    if (currentSize().x > 0)
        general->currentParameters = parametersForImage();
    QPointF const c = previewPane->viewCentre();
    Vector2<int> const output = general->outputSize();
    QRectF const r = previewPane->sceneRect();
    QRectF const wanted(0, 0, output.x, output.y);
    if (output.x <= 0 || output.y <= 0 || r.isEmpty())
        return;
    previewPane->setSceneRect(wanted);
    // An output of the same size keeps the view as it is.
    if (r == wanted)
        return;
    double const s = std::max(r.width() / output.x, r.height() / output.y);
    previewPane->setZoom(s * previewPane->zoom());
    previewPane->centreOn(c / s);
}

void AmplonDialog::PresetGroupboxFinishedLoading(int key, bool userSetting)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (key != keys::DocumentSize || !general)
        return;
    // Its replay once the image is shown is the same choice, not a later
    // one a waiting Reset would give way to.
    if (!replayingPreset)
    {
        countSettingLoad();
        sizeAwaitingImage = QSizeF();
        forgetInputAwaitingImage();
    }
    // Without an image yet the preset has nothing to fit, and the image's
    // arrival must not undo it.
    if (shownImage < 0)
    {
        presetAwaitingImage = documentSizePresetBox->LoadedPresetDescriptor();
        presetAwaitingImageIsUsers = userSetting;
    }
    fitCropToOutput();
    showResult();
    fitSceneToOutputSize();
    // The image's setting is now the preset, unchanged.
    general->currentParameters.insert(keys::SettingName, presetBoxName());
    general->currentParameters.insert(keys::SettingModified, false);
    IHostAdapter* adapter = Adapter();
    if (adapter && shownImage >= 0 && adapter->imageIDs().contains(shownImage))
    {
        FilterParameters stored = adapter->imageParameters(shownImage);
        stored.insert(keys::SettingName, presetBoxName());
        stored.insert(keys::SettingModified, false);
        adapter->setImageParameters(shownImage, stored);
    }
    UpdateWindowTitle();
}

void AmplonDialog::ParametersFromHostLoaded()
{
    documentSizePresetBox->MakeModeNotCustomWithName(tr("Original Size"));
}

bool AmplonDialog::ShouldLoadLastSettings() const
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter const* general = GeneralFilter::instance();
    if (!adapter || !general || adapter->isStandalone())
        return true;
    // The host's stored parameters of its image are this run's; a key they
    // lack is read from the current parameters.
    FilterParameters p = general->currentParameters;
    FilterParameters const stored = adapter->imageParameters(adapter->currentImageID());
    for (auto it = stored.constBegin(); it != stored.constEnd(); ++it)
        p.insert(it.key(), it.value());
    return !parameterAsBool(p, keys::ValidScriptParameters) || parameterAsBool(p, keys::RenderRun);
}

bool AmplonDialog::loadParametersFromHost()
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    if (!adapter || !general)
        return false;
    FilterParameters const stored = adapter->imageParameters(adapter->currentImageID());
    if (stored.isEmpty())
    {
        qWarning().noquote() << "The host stored no parameters for its image: the last setting is used.";
        return false;
    }
    // A stored setting is named by its folder, category and name: the
    // general filter reads it only from inside its settings folder.
    bool const modified = parameterAsBool(stored, keys::SettingModified);
    if (general->loadSettingAndNotify(stored) != 0)
    {
        qWarning().noquote() << "The setting the host stored could not be loaded: the last setting is used.";
        return false;
    }
    general->currentParameters.insert(keys::SettingModified, modified);
    UpdateWindowTitle();
    ParametersFromHostLoaded();
    return true;
}

void AmplonDialog::OnNewSettingLoaded()
{
    // A setting loaded after a preset or sides typed that wait for the
    // first image is the later choice.
    presetAwaitingImage.clear();
    sizeAwaitingImage = QSizeF();
    forgetInputAwaitingImage();
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        // A setting of its own fixed size, loaded before any image is
        // shown: that size is the user's choice, for the first image too.
        FilterParameters const& p = general->currentParameters;
        if (shownImage < 0 && !loadingNeutralSetting && parameterAsInt(p, keys::ResizeUnit) != SizeChoice::Percent &&
            parameterAsDouble(p, keys::Width) > 0 && parameterAsDouble(p, keys::Height) > 0)
            sizeAwaitingImage = QSizeF(parameterAsDouble(p, keys::Width), parameterAsDouble(p, keys::Height));
        // Unmodified before the panel re-reads the size: what it stores
        // meanwhile is the setting's.
        general->currentParameters.insert(keys::SettingModified, false);
        syncSizePanel(&AmplonSizeView::UpdateFromNewUserSetting);
    }
    // Before the base pastes the setting onto the other selected images:
    // they take the preset the box shows, custom where the setting left it.
    // The box's verdict is the loaded setting's, not a change of the user's.
    bool const was = syncingSize;
    syncingSize = true;
    documentSizePresetBox->VerifyPreset();
    syncingSize = was;
    FilterWindow::OnNewSettingLoaded();
    ManageinPreviewControlVisibility();
    showResult();
}

void AmplonDialog::install()
{
    BaseGraphicsApplication::enlargementDialogFactory() = [](QWidget* parent) {
        return std::make_shared<AmplonDialog>(parent);
    };
}

AmplonDialog::~AmplonDialog()
{
    // Jobs on the pool hold the abort source: the ones still running stop
    // at their next look.
    thumbnailAbort->SetAbortRequested(true);
    // Those the host corrects reach it through its gate and touch nothing of
    // the window: their late answers, if any, go to no one.
    // The pane outlives this body; its reports must not reach the fields.
    if (previewPane)
        previewPane->zoomChanged = nullptr;
    // The base's teardown turns the event loop while the preview stops: no
    // job's answer (a thumbnail, a size, a centre of interest) may reach
    // this part of the window then.
    for (QObject* child : findChildren<QObject*>())
        disconnect(child, nullptr, this, nullptr);
}

void AmplonDialog::markModified()
{
    GeneralFilter* general = GeneralFilter::instance();
    // The crop refit while the size panel re-reads a setting is the
    // setting's, not a change of the user's.
    if (!general || copyingToControls || syncingSize)
        return;
    if (!general->currentParameters.value(keys::SettingModified, false).toBool())
    {
        general->currentParameters.insert(keys::SettingModified, true);
        clearSettingLists();
    }
    UpdateWindowTitle();
}

void AmplonDialog::showSettingOfImage(int previous, int id)
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    if (!adapter || !general)
        return;
    FilterParameters& p = general->currentParameters;
    QString const original = tr("Original Size");
    QString name;
    if (previous != id && adapter->isStandalone())
    {
        if (p.contains(keys::SettingModified))
            name = p.value(keys::SettingName).toString();
        if (name.isEmpty() || name == tr("Factory Default"))
        {
            name = original;
            p.insert(keys::SettingName, name);
            p.insert(keys::SettingModified, false);
        }
        if (parameterAsBool(p, keys::SettingModified))
            documentSizePresetBox->MakeModeCustomWithName(name);
        else
            documentSizePresetBox->MakeModeNotCustomWithName(name);
    }
    else
    {
        name = p.contains(keys::SettingName) ? p.value(keys::SettingName).toString() : original;
        emit initialImageLoad();
        documentSizePresetBox->MakeModeNotCustomWithName(name);
    }
    adapter->setImageParameters(id, p);
    // The image may come before or after the neutral setting's list: the
    // title names its setting either way.
    UpdateWindowTitle();

    // The controls outside the size panel show this image's values too.
    copyingToControls = true;
    modeSwitch->SetValueWithKey(keys::RetargetMethod, p.value(keys::RetargetMethod));
    copyingToControls = false;
    showSharpeningFrom(p);
    updateTuningControlsEnabled();
}

QString AmplonDialog::presetBoxName() const
{
    PresetEntry const& entry = documentSizePresetBox->entry();
    if (entry.kind == PresetEntry::Custom && !entry.previousDisplayName.isEmpty())
        return entry.previousDisplayName;
    return entry.displayName;
}

void AmplonDialog::ResetModifiedFlags()
{
    documentSizePresetBox->MakeModeNotCustom();
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    if (!adapter || !general || shownImage < 0)
        return;
    general->currentParameters.insert(keys::SettingModified, false);
    FilterParameters stored = adapter->imageParameters(shownImage);
    stored.insert(keys::SettingModified, false);
    adapter->setImageParameters(shownImage, stored);
}

void AmplonDialog::showSharpeningFrom(FilterParameters const& parameters)
{
    // Pushed in the keys' order, amount, type, radius, so that a stored
    // radius comes after the type's own; what the view reports meanwhile is
    // not the user's.
    copyingToControls = true;
    for (int key : {keys::OutputSharpeningAmount, keys::OutputSharpeningMethod, keys::OutputSharpeningRadius})
        if (parameters.contains(key))
            sharpenView->SetValueWithKey(key, parameters.value(key));
    sharpenEdges->SetValueWithKey(keys::SharpenAmount, parameters.value(keys::SharpenAmount, 0));
    addGrain->SetValueWithKey(keys::GrainAmount, parameters.value(keys::GrainAmount, 0));
    copyingToControls = false;
}

void AmplonDialog::AddToolBarItems(QToolBar* bar)
{
    addOpenAction(bar);
    addZoomControls(bar);
    addUploadButton(bar);
}

bool AmplonDialog::savesFiles() const
{
    return qobject_cast<StandaloneHostAdapter*>(Adapter()) != nullptr;
}

bool AmplonDialog::takesFiles() const
{
    IHostAdapter* adapter = Adapter();
    return adapter && adapter->isStandalone();
}

void AmplonDialog::addOpenAction(QToolBar* bar)
{
    if (!takesFiles())
        return;
    openAction = new QAction(tr("Open..."), this);
    openAction->setObjectName(QStringLiteral("openAction"));
    openAction->setShortcut(QKeySequence::Open);
    openAction->setToolTip(tr("Add JPEG or TIFF images to the run (Ctrl+O); files and folders may also be "
                              "dropped onto the window"));
    connect(openAction, &QAction::triggered, this, &AmplonDialog::OpenImages);
    // First in the bar, before the tools.
    QList<QAction*> const actions = bar->actions();
    QAction* first = actions.isEmpty() ? nullptr : actions.first();
    bar->insertAction(first, openAction);
    bar->insertSeparator(first);
    addAction(openAction);
    setAcceptDrops(true);
}

void AmplonDialog::OpenImages()
{
    if (!takesFiles())
        return;
    IHostAdapter* adapter = Adapter();
    // Beside the image shown, else in the pictures folder or the home.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!QFileInfo(folder).isDir())
        folder = QDir::homePath();
    if (adapter->currentImageID() >= 0)
        folder = QFileInfo(adapter->imageName(adapter->currentImageID())).absolutePath();
    // Not modal for the application: the dialog answers when a choice is
    // made, and the window keeps painting meanwhile.
    auto* chooser = new QFileDialog(this, tr("Open Images"), folder);
    chooser->setObjectName(QStringLiteral("openImagesDialog"));
    chooser->setAttribute(Qt::WA_DeleteOnClose);
    chooser->setFileMode(QFileDialog::ExistingFiles);
    // The chooser matches the patterns without regard to case.
    chooser->setNameFilters({tr("JPEG and TIFF images (*.jpg *.jpeg *.tif *.tiff)"), tr("JPEG images (*.jpg *.jpeg)"),
                             tr("TIFF images (*.tif *.tiff)")});
    connect(chooser, &QFileDialog::filesSelected, this, &AmplonDialog::addImageFiles);
    chooser->open();
}

void AmplonDialog::addImageFiles(QStringList const& paths)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter || !takesFiles())
        return;
    QString wrongFormat;
    QStringList const images = CommandLine::ImagesIn(paths, wrongFormat);
    if (!wrongFormat.isEmpty())
        ShellMessages::critical(this, tr("Cannot process these files, they are in the wrong file format:\n\n%1")
                                          .arg(wrongFormat));
    if (!images.isEmpty())
        adapter->addFiles(images);
}

namespace {

// The local files and folders a drag carries.
QStringList LocalPaths(QMimeData const* data)
{
    QStringList paths;
    if (data)
        for (QUrl const& url : data->urls())
            if (url.isLocalFile())
                paths.append(url.toLocalFile());
    return paths;
}

} // namespace

bool AmplonDialog::eventFilter(QObject* watched, QEvent* event)
{
    QEvent::Type const type = event->type();
    bool const dragging = type == QEvent::DragEnter || type == QEvent::DragMove || type == QEvent::Drop;
    // The window sees every widget's events: a drag of files over one of its
    // own is the window's, whichever widget the pointer is over.
    if (!dragging || !takesFiles() || !watched->isWidgetType() || static_cast<QWidget*>(watched)->window() != this)
        return FilterWindow::eventFilter(watched, event);
    auto* drag = static_cast<QDropEvent*>(event);
    QStringList const paths = LocalPaths(drag->mimeData());
    if (paths.isEmpty())
        return FilterWindow::eventFilter(watched, event);
    drag->acceptProposedAction();
    // After the drop has ended: the drag's source waits for it.
    if (type == QEvent::Drop)
        QTimer::singleShot(0, this, [this, paths] { addImageFiles(paths); });
    return true;
}

void AmplonDialog::addZoomControls(QToolBar* bar)
{
    fitAction = new QAction(tr("Fit"), this);
    fitAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+0")));
    fitAction->setToolTip(tr("Shrink the image to fit in the preview window"));
    // The zoom field, Fit and 1:1 act on the window's view: the enlargement
    // where the preview is installed, else the photograph under the crop.
    connect(fitAction, &QAction::triggered, this, [this] {
        if (previewPane)
            previewPane->zoomFit();
        else
            cropPreview->ZoomFit();
    });
    oneToOneAction = new QAction(tr("1:1"), this);
    oneToOneAction->setShortcut(QKeySequence(QStringLiteral("Ctrl+Alt+0")));
    oneToOneAction->setToolTip(tr("Zoom to the actual pixels"));
    connect(oneToOneAction, &QAction::triggered, this, [this] {
        if (previewPane)
            previewPane->zoomOneToOne();
        else
            cropPreview->setZoomLevel(1.0);
    });
    zoomBox = new ComboNoWheel(bar);
    zoomBox->setObjectName(QStringLiteral("zoomBox"));
    zoomField = new ZoomLineEdit(zoomBox);
    zoomField->setAlignment(Qt::AlignRight);
    zoomField->setMaxLength(7);
    zoomBox->setEditable(true);
    zoomBox->setLineEdit(zoomField);
    zoomBox->setInsertPolicy(QComboBox::NoInsert);
    zoomBox->setValidator(new ZoomValidator(zoomBox));
    zoomBox->addItems({QStringLiteral("12.5%"), QStringLiteral("25%"), QStringLiteral("50%"), QStringLiteral("75%"),
                       QStringLiteral("100%")});
    zoomBox->setStyleSheet(QStringLiteral("QWidget { font-size:11pt; }"));
    // 45 and 77 px, or wider where the desktop's font needs it for
    // "100.00%".
    QFont small = zoomField->font();
    small.setPointSize(11);
    int const text = QFontMetrics(small).horizontalAdvance(QStringLiteral("100.00%")) + 8;
    zoomField->setFixedWidth(std::max(45, text));
    zoomBox->setFixedWidth(std::max(77, text + 32));
    zoomBox->setToolTip(tr("Type to set a new zoom level or choose one from the menu"));
    connect(zoomBox, QOverload<int>::of(&QComboBox::activated), zoomField, &ZoomLineEdit::textModified);
    connect(zoomField, &ZoomLineEdit::NewZoomLevel, this, &AmplonDialog::zoomShownTo);
    QAction* first = zoomControlsEnd;
    bar->insertAction(first, oneToOneAction);
    bar->insertAction(first, fitAction);
    bar->insertWidget(first, zoomBox);
    addAction(fitAction);
    addAction(oneToOneAction);
}

QWidget* AmplonDialog::viewInSight() const
{
    return previewPane ? previewPane->widget() : cropPreview;
}

void AmplonDialog::zoomShownTo(double zoom)
{
    if (previewPane)
        previewPane->setZoom(zoom);
    else
        cropPreview->setZoomLevel(zoom);
}

void AmplonDialog::connectZoomControls()
{
    // The zoom field shows the zoom of the window's view.
    if (cropPreview)
    {
        connect(cropPreview, &CropPreview::CurrentZoomChanged, zoomField, &ZoomLineEdit::newZoomValue);
        zoomField->newZoomValue(cropPreview->zoom());
        return;
    }
    if (!previewPane)
        return;
    previewPane->zoomChanged = [this](double zoom) { zoomField->newZoomValue(zoom); };
    // The preview's own menu: Fit, 1:1 and the zoom steps.
    previewContextMenu = std::make_unique<QMenu>();
    previewContextMenu->setObjectName(QStringLiteral("previewContextMenu"));
    for (QAction* action : {fitAction, oneToOneAction, zoomInAction, zoomOutAction})
        previewContextMenu->addAction(action);
    previewPane->setContextMenu(previewContextMenu.get());
    zoomField->newZoomValue(previewPane->zoom());
}

void AmplonDialog::addUploadButton(QToolBar* bar)
{
    IHostAdapter* adapter = Adapter();
    // From a host the result goes back to its document: sharing it is the
    // host's to offer.
    if (!adapter || !HasUploadButton() || !savesFiles())
        return;
    uploadButton = new QToolButton(bar);
    uploadButton->setObjectName(QStringLiteral("uploadButton"));
    uploadButton->setIcon(ToolBarIcons::icon(ToolBarIcons::Upload));
    uploadButton->setToolTip(tr("Upload the image to Flickr with the current setting applied"));
    uploadButton->setFocusPolicy(Qt::NoFocus);
    connect(uploadButton, &QToolButton::clicked, this, &AmplonDialog::OnToFlickrClicked);
    // Just before the help button, the bar's last.
    QList<QAction*> const actions = bar->actions();
    bar->insertWidget(actions.isEmpty() ? nullptr : actions.last(), uploadButton);
}

int AmplonDialog::ControlLayoutMode() const
{
    return ControlLayoutWidget::SinglePage;
}

namespace {

// The crop view steps through the zoom field's own levels.
constexpr double kCropZoomLevels[] = {0.125, 0.25, 0.5, 0.75, 1.0};

} // namespace

void AmplonDialog::ZoomIn()
{
    if (!cropPreview)
        return FilterWindow::ZoomIn();
    for (double level : kCropZoomLevels)
        if (level > cropPreview->zoom() + 1e-6)
            return cropPreview->setZoomLevel(level);
}

void AmplonDialog::ZoomOut()
{
    if (!cropPreview)
        return FilterWindow::ZoomOut();
    for (auto it = std::rbegin(kCropZoomLevels); it != std::rend(kCropZoomLevels); ++it)
        if (*it < cropPreview->zoom() - 1e-6)
            return cropPreview->setZoomLevel(*it);
}

void AmplonDialog::OnToFlickrClicked(bool)
{
    IHostAdapter* adapter = Adapter();
    if (!adapter)
        return;
    dropHostSwitch();
    QList<int> images = imageList->selectedFileIndexes();
    if (images.isEmpty())
        images = adapter->imageIDs();
    // The image shown keeps the edits made to it, and the size chosen is
    // the one the renders apply, so that the upload has them.
    if (shownImage >= 0 && adapter->imageIDs().contains(shownImage))
        adapter->setImageParameters(shownImage, parametersForImage());
    if (GeneralFilter* general = GeneralFilter::instance())
        general->sizeChoice = batchSizeChoice();
    QWidget* over = QApplication::activeWindow() ? QApplication::activeWindow() : this;
    ToFlickrDialog dialog(over, images);
    uploading = true;
    dialog.exec();
    uploading = false;
}

void AmplonDialog::toolKey(int key)
{
    if (!previewPane)
        return;
    previewPane->chooseTool(key == Qt::Key_H   ? PreviewPane::HandTool
                            : key == Qt::Key_Z ? PreviewPane::ZoomTool
                                               : PreviewPane::InPreviewTool);
}

void AmplonDialog::spaceHeld(bool held)
{
    if (previewPane)
        previewPane->lendHand(held);
    if (cropRectangle)
        cropRectangle->setHandLent(held);
}

bool AmplonDialog::spaceShowsOriginalIn(QWidget const* field) const
{
    if (auto const* box = qobject_cast<QComboBox const*>(field))
        field = box->lineEdit();
    return field && qobject_cast<SizeLineEdit const*>(field) && sizeView->isAncestorOf(field);
}

PreferencesDialog* AmplonDialog::CreatePreferencesDialog()
{
    auto* dialog = new AmplonPreferencesDialog(this);
    dialog->LoadSettings();
    // The crop mode is read once per window and again when it is saved.
    connect(dialog, &QDialog::accepted, this, [this] { centreCrop = ReadCentreCrop(); });
    return dialog;
}

void AmplonDialog::fitCropToOutput()
{
    GeneralFilter* general = GeneralFilter::instance();
    Vector2<int> const whole = currentSize();
    // In every mode: the other modes leave the crop unused, and Crop &
    // Resize, chosen later, finds it in the shape of the size chosen now.
    if (!general || whole.x <= 0)
        return;
    // The output's own aspect, in whole pixels.
    AmplonSizeModel const& model = sizeView->model();
    if (cropRectangle)
        cropRectangle->FitCropToOutputSize(int(model.WidthPixels()), int(model.HeightPixels()), whole,
                                           smartCropCenter(shownImage, general->currentParameters));
}

std::shared_ptr<Image<unsigned char> const> AmplonDialog::currentPixels() const
{
    IHostAdapter* adapter = Adapter();
    Vector2<int> const whole = currentSize();
    if (!adapter || whole.x <= 0 || whole.y <= 0)
        return nullptr;
    // The size the file's load made ready for it, standalone: shared as it
    // is, never written, as a copy held the GUI thread at every image.
    Vector2<int> const size = StandaloneHostAdapter::PreviewSize(whole);
    if (auto* standalone = qobject_cast<StandaloneHostAdapter*>(adapter))
        if (std::shared_ptr<Image<unsigned char> const> reduced = standalone->previewPixels();
            reduced && reduced->area == IntRect(0, 0, size.x, size.y))
            return reduced;
    // The host's pixels held: scaled on the pool (scaleHostPixels), null
    // until then; not held, they come over the link on a worker
    // (fetchHostPixels), never read here.
    if (std::shared_ptr<BFImageBuffer const> const held = heldHostPixels(adapter->currentImageID()))
        return held == hostScaled.source.lock() ? hostScaled.pixels : nullptr;
    if (qobject_cast<RemoteHostAdapter*>(adapter))
        return nullptr;
    auto pixels = std::make_unique<Image<unsigned char>>(adapter->inputPixelOrganization(), IntRect(0, 0, size.x, size.y));
    if (adapter->readScaledInputPixelsFromPyramid(*pixels, size, true) != 0)
        return nullptr;
    return pixels;
}

Vector2<double> AmplonDialog::smartCropCenter(int id, FilterParameters& p)
{
    Vector2<double> const middle(0.5, 0.5);
    if (centreCrop)
        return middle;
    if (HasCentre(p))
        return Vector2<double>(parameterAsDouble(p, keys::SmartCropCenterX), parameterAsDouble(p, keys::SmartCropCenterY));
    IHostAdapter* adapter = Adapter();
    if (!adapter || adapter->imageIDs().isEmpty() || centreUnread.contains(id))
        return middle;
    if (adapter->isStandalone() && id != adapter->currentImageID())
    {
        // Its file is read on the pool; the paste that follows places the
        // crop around the centre found.
        measureImage(id);
        return middle;
    }
    if (!centresPending.contains(id))
    {
        // The host's pixels are being scaled, or are now: the centre is
        // measured when they come.
        std::shared_ptr<Image<unsigned char> const> pixels = currentPixels();
        if (!pixels && id == adapter->currentImageID() && (scalingImage == id || scaleHostPixels(id, false)))
            return middle;
        if (!pixels)
        {
            centreUnread.insert(id);
            return middle;
        }
        measureShownCentre(id, std::move(pixels));
    }
    // The middle until the centre arrives: the crop is placed again then.
    return middle;
}

void AmplonDialog::measureShownCentre(int id, std::shared_ptr<Image<unsigned char> const> pixels)
{
    if (!pixels || centresPending.contains(id))
        return;
    centresPending.insert(id);
    auto* watcher = new QFutureWatcher<Vector2<double>>(this);
    connect(watcher, &QFutureWatcher<Vector2<double>>::finished, this, [this, watcher, id] {
        Vector2<double> const centre = watcher->result();
        watcher->deleteLater();
        centresPending.remove(id);
        shownCentreMeasured(id, centre);
    });
    watcher->setFuture(QtConcurrent::run([pixels] { return ImageFocusPoint(*pixels); }));
}

void AmplonDialog::shownCentreMeasured(int id, Vector2<double> const& centre)
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter* general = GeneralFilter::instance();
    // Gone from the run meanwhile, or the crop is centred now; or the run
    // has the images' parameters already.
    if (!adapter || !general || !adapter->imageIDs().contains(id) || centreCrop || handedToRun)
        return;
    bool const shown = id == shownImage && id == adapter->currentImageID();
    if (!shown)
    {
        FilterParameters p = adapter->imageParameters(id);
        if (HasCentre(p))
            return;
        p.insert(keys::SmartCropCenterX, centre.x);
        p.insert(keys::SmartCropCenterY, centre.y);
        MoveMiddleCropToCentre(p, Vector2<int>(parameterAsInt(p, keys::OriginalWidth), parameterAsInt(p, keys::OriginalHeight)),
                               Vector2<int>(parameterAsInt(p, keys::Width), parameterAsInt(p, keys::Height)), centre);
        adapter->setImageParameters(id, p);
        return;
    }
    FilterParameters& p = general->currentParameters;
    if (HasCentre(p))
        return;
    p.insert(keys::SmartCropCenterX, centre.x);
    p.insert(keys::SmartCropCenterY, centre.y);
    // In every mode: the crop waits in the output's shape for Crop & Resize.
    AmplonSizeModel const& model = sizeView->model();
    bool const moved = MoveMiddleCropToCentre(p, currentSize(), Vector2<int>(int(model.WidthPixels()), int(model.HeightPixels())), centre);
    if (moved)
        showCropOf(p);
    adapter->setImageParameters(id, parametersForImage());
    if (moved)
        showResult();
}

void AmplonDialog::FixUpCropRectangle(FilterParameters& p)
{
    double value = parameterAsDouble(p, keys::CropBottom);
    if (amplon::FixUpCropRectangle(p, smartCropCenter(shownImage, p)))
    {
        value = parameterAsDouble(p, keys::CropBottom);
        showCropOf(p);
    }
    OnUIParameterChanged(keys::CropBottom, value);
}

void AmplonDialog::refitCropToLoadedSetting()
{
    GeneralFilter* general = GeneralFilter::instance();
    // In every mode, as a size typed is: Crop & Resize chosen later finds the
    // crop in the setting's shape. Unknown sizes are left to the fix-up,
    // which refuses them.
    if (!general)
        return;
    general->currentParameters = parametersForImage();
    // The crop comes with the setting: it is not a change of the user's.
    bool const was = copyingToControls;
    copyingToControls = true;
    FixUpCropRectangle(general->currentParameters);
    copyingToControls = was;
}

void AmplonDialog::UserSettingLoaded()
{
    syncSizePanel(&AmplonSizeView::UpdateFromNewUserSetting);
    refitCropToLoadedSetting();
}

void AmplonDialog::restartPreviewSteps()
{
    // The preview and the report follow; the parameters are not re-derived
    // here, as a pushed value may come before the size panel has read them.
    report->scheduleRefresh();
    if (previewPane)
        previewPane->parametersChanged();
    updateTuningControlsEnabled();
}

void AmplonDialog::CopyParametersToImage(FilterParameters const& source, FilterParameters& target, int id)
{
    Vector2<double> const centre = smartCropCenter(id, target);
    // Its own size, centre and crop stay.
    FilterParameters m = PasteToImage(source, target);
    if (m.contains(keys::SettingName))
        m.insert(keys::SettingName, presetBoxName());
    int W0 = target.contains(keys::OriginalWidth) ? parameterAsInt(target, keys::OriginalWidth) : -1;
    int H0 = target.contains(keys::OriginalHeight) ? parameterAsInt(target, keys::OriginalHeight) : -1;
    if (!source.contains(keys::Height) || !source.contains(keys::Width))
        return;
    // Before any image is shown the panel's size is no image's: the image
    // takes the setting now and its own size when it is shown.
    if (shownImage < 0)
    {
        clearImageSizeParameters(m);
        m.insert(keys::SettingName, tr("Original Size"));
        changedWithoutSize.insert(id, source);
        target = m;
        return;
    }
    if (W0 == -1 || H0 == -1)
    {
        auto const known = originalSizeCache.constFind(id);
        if (known != originalSizeCache.constEnd())
        {
            W0 = known->width();
            H0 = known->height();
        }
        else
            measureImage(id);
        m.insert(keys::SettingName, tr("Original Size"));
    }
    if (W0 <= 0 || H0 <= 0)
    {
        // Of no size known, the image takes the setting's crop as it stands
        // with its size; it is worked out again when the size is measured.
        for (int key : {keys::CropLeft, keys::CropTop, keys::CropRight, keys::CropBottom})
            if (source.contains(key))
                m.insert(key, source.value(key));
        changedWithoutSize.insert(id, source);
        target = m;
        return;
    }
    changedWithoutSize.remove(id);
    // The size the render gives this image: the size chosen, applied to its
    // own size.
    SizeChoice const choice = batchSizeChoice();
    m = choice.Applied(m, Vector2<int>(W0, H0));
    double const Wn = parameterAsDouble(m, keys::Width), Hn = parameterAsDouble(m, keys::Height);
    if (int(Wn) == W0 && int(Hn) == H0)
        m.insert(keys::SettingName, tr("Original Size"));
    bool const changed = std::fabs(Wn - parameterAsDouble(target, keys::Width)) > 0.1 ||
                         std::fabs(Hn - parameterAsDouble(target, keys::Height)) > 0.1;
    // A new size of its own proportions gives the image a crop of them.
    if (changed && FixedProportions(m, choice))
        amplon::FixUpCropRectangle(m, centre);
    target = m;
}

void AmplonDialog::CopyParametersToSelection()
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter const* general = GeneralFilter::instance();
    // While the size panel re-reads a setting or an image its reports are
    // not pasted one by one: the load or the step that follows pastes once.
    if (!adapter || !general || updating || syncingSize)
        return;
    FilterParameters const source = general->currentParameters;
    for (QListWidgetItem const* item : imageList->selectedItems())
    {
        int const id = item->data(Qt::UserRole).toInt();
        if (id == shownImage)
            continue;
        FilterParameters target = adapter->imageParameters(id);
        CopyParametersToImage(source, target, id);
        adapter->setImageParameters(id, target);
    }
    // Each selected thumbnail, and the shown one, is drawn again where its
    // picture changed.
    imageList->queueSelected();
    if (shownImage >= 0)
        imageList->queueImage(shownImage);
    RefreshCurrentThumbnail();
}

void AmplonDialog::measureImage(int id)
{
    auto* standalone = qobject_cast<StandaloneHostAdapter*>(Adapter());
    if (!standalone || measuring.contains(id) || unmeasurable.contains(id) || !standalone->imageIDs().contains(id))
        return;
    measuring.insert(id);
    bool const withCentre = !centreCrop;
    // A TIFF read whole for its thumbnail is not read again: its measure
    // is the one taken then, or comes with that read.
    if (readingWhole.contains(id))
        return;
    auto const kept = keptMeasures.constFind(id);
    if (kept != keptMeasures.constEnd() && (kept->centre.x >= 0.0 || !withCentre))
    {
        ImageMeasure const measure = *kept;
        keptMeasures.remove(id);
        // Answered as a read is, after the change that asked.
        QTimer::singleShot(0, this, [this, id, measure] {
            if (measuring.remove(id))
                imageMeasured(id, measure);
        });
        return;
    }
    QString const path = standalone->imageName(id);
    std::shared_ptr<LowPriorityAbort> const abort = thumbnailAbort;
    if (IsTiff(path))
    {
        // Read whole once: the strip's thumbnail comes with it.
        readingWhole.insert(id);
        int const side = imageList->maximumItemSize();
        QByteArray const screen = DisplayProfile::current();
        auto* watcher = new QFutureWatcher<SourceRead>(this);
        connect(watcher, &QFutureWatcher<SourceRead>::finished, this, [this, watcher, id] {
            SourceRead const read = watcher->result();
            watcher->deleteLater();
            readingWhole.remove(id);
            measuring.remove(id);
            if (!read.thumbnail.isNull())
                damageSeen.remove(id);
            if (!read.thumbnail.isNull() && thumbnailRenders.contains(id) && ThumbnailRender(id).source.isNull())
            {
                fetchedSources.insert(id, read.thumbnail);
                imageList->queueImage(id);
            }
            else if (read.measure.size.isEmpty())
                stripFileUnread(id, read.verdict, read.damage, read.stamp);
            imageMeasured(id, read.measure);
            RefreshCurrentThumbnail();
        });
        watcher->setFuture(
            QtConcurrent::run([path, side, screen, withCentre, abort] { return ReadTiff(path, side, screen, withCentre, *abort); }));
        return;
    }
    auto* watcher = new QFutureWatcher<ImageMeasure>(this);
    connect(watcher, &QFutureWatcher<ImageMeasure>::finished, this, [this, watcher, id] {
        ImageMeasure const measure = watcher->result();
        watcher->deleteLater();
        measuring.remove(id);
        imageMeasured(id, measure);
    });
    watcher->setFuture(
        QtConcurrent::run([path, withCentre, abort] { return ImageMeasure::Of(path, withCentre, *abort); }));
}

void AmplonDialog::imageMeasured(int id, ImageMeasure const& measure)
{
    IHostAdapter* adapter = Adapter();
    GeneralFilter const* general = GeneralFilter::instance();
    // Its thumbnail waited for the size, or was drawn from another's.
    imageList->queueImage(id);
    FilterParameters const owed = changedWithoutSize.take(id);
    // Gone from the batch meanwhile, or shown with its own pixels; or the
    // run has the images' parameters already.
    if (!adapter || !general || !adapter->imageIDs().contains(id) || id == adapter->currentImageID() || handedToRun)
    {
        RefreshCurrentThumbnail();
        return;
    }
    if (measure.size.isEmpty())
    {
        unmeasurable.insert(id);
        RefreshCurrentThumbnail();
        return;
    }
    // The output size it was given before its size was known was not its
    // own: it is worked out again.
    FilterParameters const before = adapter->imageParameters(id);
    bool const unsized =
        parameterAsInt(before, keys::OriginalWidth) <= 0 || parameterAsInt(before, keys::OriginalHeight) <= 0;
    storeLoadedImage(id, IntRect(0, 0, measure.size.width(), measure.size.height()));
    // Its size is kept; a centre that could not be measured is not asked
    // for again at every change.
    if (measure.centre.x < 0.0 && !centreCrop)
        unmeasurable.insert(id);
    FilterParameters p = adapter->imageParameters(id);
    if (unsized)
    {
        p.insert(keys::Width, -1.0);
        p.insert(keys::Height, -1.0);
    }
    if (measure.centre.x >= 0.0 && measure.centre.y >= 0.0 && !HasCentre(p))
    {
        p.insert(keys::SmartCropCenterX, measure.centre.x);
        p.insert(keys::SmartCropCenterY, measure.centre.y);
        if (!unsized && !centreCrop)
            MoveMiddleCropToCentre(p, Vector2<int>(measure.size.width(), measure.size.height()),
                                   Vector2<int>(parameterAsInt(p, keys::Width), parameterAsInt(p, keys::Height)),
                                   measure.centre);
    }
    // Still in the selection: the change that reached it without its size
    // reaches it whole now. Otherwise it is sized when it is shown. Not the
    // current setting: the image may have left the selection and come back
    // since, clicked while its file is read and the last image still shown.
    for (QListWidgetItem const* item : imageList->selectedItems())
        if (item->data(Qt::UserRole).toInt() == id && !owed.isEmpty() && !updating)
            CopyParametersToImage(owed, p, id);
    adapter->setImageParameters(id, p);
    RefreshCurrentThumbnail();
}

void AmplonDialog::moveToPreviousSetting()
{
    factorySettings->movetoPreviousSetting();
}

void AmplonDialog::moveToNextSetting()
{
    factorySettings->movetoNextSetting();
}

void AmplonDialog::SaveCurrentSettings()
{
    if (GeneralFilter* general = GeneralFilter::instance())
        general->currentParameters = parametersForImage();
    userSettings->onSaveCurrentSetting();
}

Vector2<int> AmplonDialog::currentSize() const
{
    IHostAdapter* adapter = Adapter();
    IntRect const area = adapter ? adapter->layerArea() : IntRect();
    return area.IsEmpty() ? Vector2<int>(0, 0) : area.Size();
}

void AmplonDialog::showResult()
{
    // The report reads what the current parameters say; without an image
    // the size stays unset for the first one to give it.
    if (GeneralFilter* general = GeneralFilter::instance(); general && currentSize().x > 0)
    {
        general->currentParameters = parametersForImage();
        // The size handed to the render.
        checkOutputSize(Vector2<int>(int(std::lround(parameterAsDouble(general->currentParameters, keys::Width))),
                                     int(std::lround(parameterAsDouble(general->currentParameters, keys::Height)))));
    }
    report->scheduleRefresh();
    if (previewPane)
        previewPane->parametersChanged();
    updateTuningControlsEnabled();
}

QString AmplonDialog::outputRefusal(Vector2<int> output) const
{
    IHostAdapter* adapter = Adapter();
    Vector2<int> const source = currentSize();
    if (!adapter || source.x <= 0 || output.x <= 0 || output.y <= 0)
        return QString();
    if (!savesFiles())
    {
        // The host takes the result into the part of its document the
        // plug-in names, which no filter can grow.
        Vector2<int> const room = adapter->documentArea().Size();
        if (output.x <= room.x && output.y <= room.y)
            return QString();
        return tr("The layer in the image editor is %1: the enlargement must fit in it (%2 does not). Enlarge the "
                  "document in the image editor first, then start Amplon 3 on it again.")
            .arg(OutputFormatLimit::SizeText(room), OutputFormatLimit::SizeText(output));
    }
    QString const suffix = QFileInfo(adapter->imageName(adapter->currentImageID())).suffix();
    int const bytes = std::max(1, adapter->bytesPerChannel());
    QString const format = OutputFormatLimit::Problem(suffix, output, bytes);
    if (!format.isEmpty())
        return format;
    int const channels = std::max(1, adapter->inputPixelOrganization().totalChannels);
    if (!RenderMemory::Fits(output, source, channels, bytes))
    {
        QString why = RenderAndSaveToDiskDelegate::MemoryProblem(output, source, channels, bytes);
        return why.left(1).toUpper() + why.mid(1);
    }
    return QString();
}

void AmplonDialog::checkOutputSize(Vector2<int> output)
{
    QString const why = outputRefusal(output);
    if (why == sizeView->refusal())
        return;
    sizeView->showRefusal(why);
    updateOkButton();
}

void AmplonDialog::updateOkButton()
{
    okButton->setEnabled(!renderRunning && imageList->count() > 0 && (shownImage >= 0 || readingFirstImage()) &&
                         sizeView->refusal().isEmpty());
    showWaitNote();
}

void AmplonDialog::updateTuningControlsEnabled()
{
    // Edge sharpening and grain act only while enlarging: either side of
    // the output larger than what is kept of the image.
    GeneralFilter const* general = GeneralFilter::instance();
    Vector2<int> const kept = keptSize();
    bool enlarging = false;
    if (general && kept.x > 0 && kept.y > 0)
        enlarging = std::max(parameterAsDouble(general->currentParameters, keys::Width) / kept.x,
                             parameterAsDouble(general->currentParameters, keys::Height) / kept.y) > 1.0;
    sharpenEdges->setEnabled(enlarging);
    addGrain->setEnabled(enlarging);
    // With the sliders off and nothing focused in the window, typing goes
    // to the size.
    if (!enlarging && !focusWidget())
        sizeView->widthField->setFocus(Qt::OtherFocusReason);
}

void AmplonDialog::ManageinPreviewControlVisibility()
{
    GeneralFilter const* general = GeneralFilter::instance();
    bool const crop = general && parameterAsInt(general->currentParameters, keys::RetargetMethod) == keys::RetargetCrop;
    bool const shown = crop && toolMode() == 1 && currentSize().x > 0;
    if (cropRectangle)
        cropRectangle->setVisible(shown);
    UpdatePreview();
}

void AmplonDialog::BatchPasteOperation(FilterParameters p_PasteParameters)
{
    // The image shown keeps what was typed for it so far: the paste gives
    // every image the setting and leaves it its own size, centre and crop.
    IHostAdapter* adapter = Adapter();
    if (p_PasteParameters.isEmpty())
        return;
    if (adapter && shownImage >= 0 && adapter->imageIDs().contains(shownImage))
        adapter->setImageParameters(shownImage, parametersForImage());
    FilterWindow::BatchPasteOperation(p_PasteParameters);
    syncSizePanel(&AmplonSizeView::UpdateFromNewUserSetting);
    if (GeneralFilter* general = GeneralFilter::instance())
    {
        bool const was = copyingToControls;
        copyingToControls = true;
        modeSwitch->SetValueWithKey(keys::RetargetMethod, general->currentParameters.value(keys::RetargetMethod));
        copyingToControls = was;
        showCropOf(general->currentParameters);
        documentSizePresetBox->MakeModeNotCustomWithName(general->currentParameters.value(keys::SettingName).toString());
    }
    ManageinPreviewControlVisibility();
    showResult();
    UpdateWindowTitle();
}

} // namespace amplon
