/*
 * Imports picture files as overlays, or edits one existing overlay when edited_ is set; both modes
 * share one form. On import, addFiles decodes thumbnails in the background into entries_, which
 * stays in step with the table's rows. overlayText turns the controls into a layer text, used for
 * the live preview and for the jobs that importOne writes to the textures folder on a worker
 * thread. Finished overlays go to imported_, owned by the dialog. Save instead puts that text into
 * edited_ and writes its settings file. loadId_ and importId_ are -1 when no task runs.
 */
#include "ImportOverlays.h"

#include "DoubleSliderControl.h"
#include "IntSliderControl.h"

#include "BackgroundComputation.h"
#include "CheckedSaveFile.h"
#include "ColorManager.h"
#include "DialogForm.h"
#include "FilePathString.h"
#include "FileTypes.h"
#include "FourCharCode.h"
#include "ImageIO2.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "NativeSettings.h"
#include "ParameterRegistry.h"
#include "PicklistWidget.h"
#include "ReadImageOptions.h"
#include "ScaleImageByDepth.h"
#include "SingleLayer.h"
#include "TextureDef.h"
#include "TextureLibrary.h"

#include <QCheckBox>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QRandomGenerator>
#include <QSettings>
#include <QShortcut>
#include <QSlider>

#include <algorithm>
#include <cmath>
#include <QStandardPaths>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QUrl>
#include <QVBoxLayout>

#include <utility>

namespace {

constexpr int kBorder = fourCharCode("TBLy");
constexpr int kLightEffect = fourCharCode("TLLy");
constexpr int kThumbnailSide = 100;
constexpr int kNameAttempts = 16;

QHBoxLayout* rowIn(QWidget* holder)
{
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(4);
    return row;
}

// The chosen file's thumbnail, decoded off the GUI thread.
std::shared_ptr<OverlayFileEntry> loadEntry(const QString& path)
{
    // Only a QImage is made here, since a QPixmap belongs to the GUI thread; addFiles builds the
    // pixmap once the load is done. A null result marks the file as unsupported there.
    auto entry = std::make_shared<OverlayFileEntry>();
    entry->file = QFileInfo(path);
    std::shared_ptr<ImageIO2> reader = ImageIO2::create(entry->file.canonicalFilePath());
    if (!reader)
        return nullptr;
    BFImageBufferPtr image;
    ReadImageOptions options;
    options.requestedWidth = kThumbnailSide;
    options.requestedHeight = kThumbnailSide;
    if (!reader->readImage(image, options).Succeeded() || !image)
        return nullptr;
    image = BFImageBuffer::toStandarizedImage(image);
    // Both sides are divided by further down, so an empty picture is turned away first.
    if (!image || image->Width() <= 0 || image->Height() <= 0)
        return nullptr;
    // The longer side fitted into the square, the other in proportion.
    const double w = image->Width(), h = image->Height();
    // A 3000 x 2000 picture gives 100 x 67, from 100 * 2000 / 3000 rounded. A 5000 x 10 strip
    // would round to a height of 0, so the shorter side is held at 1 or more; a square keeps 100 x
    // 100.
    IntRect rect(0, 0, kThumbnailSide, kThumbnailSide);
    if (w > h)
        rect.bottom = std::max(1, int(std::lround(kThumbnailSide * h / w)));
    else if (h > w)
        rect.right = std::max(1, int(std::lround(kThumbnailSide * w / h)));
    auto scaled = std::make_shared<BFImageBuffer>(image->organization, rect, image->bytesPerSample);
    // The new buffer takes over the source's maximum sample value, because the colour transform
    // below is set up from it.
    scaled->maxValue = image->maxValue;
    // A scaler that throws a standard exception costs only this one picture: it comes back as null
    // and the rest of the batch goes on.
    try {
        ScaleImageByDepth(*scaled, *image, image->area, rect, BFImageUtils::LanczosAdapt);
    } catch (const std::exception&) {
        return nullptr;
    }
    // Shown and stored as 8-bit sRGB, whatever the picture's depth and colours.
    PixelOrganization org(ColorModelRGB, 3, scaled->organization.hasAlpha);
    org.SetColorSpace(ColorManager::kSRGB);
    auto eight = std::make_shared<BFImageBuffer>(org, rect, 1);
    eight->maxValue = 255;
    ColorManager& colors = ColorManager::instance();
    // The transform is tied to both layouts: profile, sample size, maximum and alpha of the scaled
    // picture first, then those of the 8-bit one. A change to either buffer has to be repeated
    // here.
    const ColorManager::ColorTransformPtr transform = colors.getColorTransform(
        colors.profileFor(scaled->organization), scaled->bytesPerSample, int(scaled->maxValue),
        scaled->organization.hasAlpha, colors.profileFor(org), 1, 255, org.hasAlpha, 0, true);
    if (!transform || !ColorManager::transformImage(transform, *scaled, *eight))
        return nullptr;
    const std::shared_ptr<QImage> picture = ImageIO2::toQImage(eight);
    if (!picture || picture->isNull())
        return nullptr;
    // The presence of an alpha channel decides, not its content: a picture that has one but is
    // opaque throughout still counts as having opacity.
    entry->hasOpacity = picture->hasAlphaChannel();
    entry->thumbnailImage = picture->convertToFormat(entry->hasOpacity ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    return entry;
}

// What a worker needs for one overlay, gathered on the GUI thread because the table and the
// controls may not be read from another one. The entry is shared with the dialog, so it outlives a
// removed row.
struct ImportJob
{
    std::shared_ptr<OverlayFileEntry> entry;
    QString name;
    QString overlayText;
};

// Holds either a finished overlay or the reason there is none. The pointer owns its object: the
// import's finish step moves it to the dialog, and what is left is deleted with the task.
struct ImportOutcome
{
    TextureDef* overlay = nullptr;
    QString failure;
};

// A picture's base name as the stem of its overlay's files: the layer text
// names the file, and the renders take only plain names (no separator of
// the text form, no drive or home marks, no control characters).
QString overlayFileStem(QString base)
{
    // For a base of "~old:scan" the loop gives "~old_scan" and the last step "_old_scan". A tilde
    // further in is not touched by that last step, and an empty base passes through unchanged.
    base.replace(SingleLayer::separator, QStringLiteral("_"));
    for (QChar& c : base)
        if (c == QLatin1Char(':') || c == QLatin1Char('/') || c == QLatin1Char('\\') || c.category() == QChar::Other_Control)
            c = QLatin1Char('_');
    if (base.startsWith(QLatin1Char('~')))
        base[0] = QLatin1Char('_');
    return base;
}

// Writes one overlay's three files; on any failure none of them stays.
ImportOutcome importOne(const ImportJob& job, const QString& folder, int kind, const QString& category)
{
    // Runs on the worker thread and touches no widget; each failure becomes a text in the outcome
    // that the finish step shows. The order is picture, thumbnail, settings, so the settings file
    // appears only once the other two are in place.
    ImportOutcome outcome;
    const QFileInfo& source = job.entry->file;
    // baseName stops at the first dot, so "paper.v2.png" starts from "paper". Composing the text
    // makes a letter followed by a separate accent one character where such a character exists, so
    // both spellings lead to the same stem.
    const QString base = overlayFileStem(source.baseName().normalized(QString::NormalizationForm_C));
    const QString extension = ImportOverlays::extensionFor(source);
    QString imagePath, thumbnailPath, settingsPath;
    bool free = false;
    // The three files share one stem, so a try succeeds only if all three names are unused. After
    // 16 failed tries this picture is given up before anything is written.
    for (int attempt = 0; attempt < kNameAttempts && !free; ++attempt) {
        // The product shifted right by 32 scales a 32-bit random number to 0..2147483646. With r =
        // 2147483648 it is 1073741823, so the stem ends in "_3fffffff". arg works on the literal
        // alone, so a percent sign in the picture's name is kept.
        const quint32 r = QRandomGenerator::global()->generate();
        const QString stem = folder + base + QStringLiteral("_%1").arg(quint64(r) * 2147483647ULL >> 32, 0, 16);
        imagePath = stem + QLatin1Char('.') + extension;
        thumbnailPath = stem + QStringLiteral("_thumb.png");
        settingsPath = stem + QStringLiteral(".r1o");
        free = !QFileInfo::exists(imagePath) && !QFileInfo::exists(thumbnailPath) && !QFileInfo::exists(settingsPath);
    }
    if (!free) {
        outcome.failure = ImportOverlays::tr("no free name in the textures folder");
        return outcome;
    }
    // Removing a file that was not written yet simply fails, so this one cleanup serves each
    // failure from the picture's write onward.
    const auto removeAll = [&] {
        for (const QString& path : {imagePath, thumbnailPath, settingsPath})
            QFile::remove(path);
    };
    // The entry keeps only a thumbnail, so the original is decoded again here, this time without a
    // requested size. It may have gone or changed since it was listed.
    std::shared_ptr<ImageIO2> reader = ImageIO2::create(source.canonicalFilePath());
    BFImageBufferPtr image;
    if (!reader || !reader->readImage(image, ReadImageOptions()).Succeeded() || !image) {
        outcome.failure = ImportOverlays::tr("the file can no longer be read");
        return outcome;
    }
    const int type = fileTypeForPath(imagePath);
    std::shared_ptr<ImageIO2> writer = ImageIO2::createForType(type);
    // Without a writer for the type, the fallback further down writes the picture alone; a writer
    // is also given the source's path, to take the file's metadata from.
    if (writer) {
        // TIFF compressed without loss, and every writer at the decoded depth.
        ImageSaveOptions options;
        options.tiffCompression = QStringLiteral("ZIP");
        options.bytesPerChannel = image->bytesPerSample;
        writer->setSaveOptions(options);
    }
    const bool written = writer ? writer->writeImageWithFileMetadata(image, FilePathString(source.canonicalFilePath()),
                                                                   ThumbnailDataList(), imagePath, nullptr)
                                      .Succeeded()
                                : ImageIO2::writeImageFile(*image, imagePath, type).Succeeded();
    if (!written || !QFileInfo(imagePath).isFile()) {
        removeAll();
        outcome.failure = ImportOverlays::tr("the image could not be written");
        return outcome;
    }
    // Written as the program's other own files are: through a fresh
    // temporary, never through a link at the name.
    CheckedSaveFile thumbnailFile(thumbnailPath);
    if (!thumbnailFile.open(QIODevice::WriteOnly) || !job.entry->thumbnailImage.save(&thumbnailFile, "PNG")
        || !thumbnailFile.commit()) {
        removeAll();
        outcome.failure = ImportOverlays::tr("the thumbnail could not be written");
        return outcome;
    }
    auto overlay = std::make_unique<TextureDef>(imagePath, thumbnailPath, settingsPath, QString());
    overlay->setKey(kind);
    overlay->setCategory(category);
    overlay->setName(job.name);
    SingleLayer layer;
    // The job's text was made without a file, as the final name is known only here. The layer
    // stores that name alone, without the folder.
    layer.fromString(job.overlayText);
    layer.filePath = QFileInfo(imagePath).fileName();
    overlay->settings.setValue(kind, layer.toString());
    overlay->isUser = true;
    // Marks the settings in memory as complete: edit mode loads them from the file only while this
    // flag is unset.
    overlay->settingsLoaded = true;
    QString error;
    if (!overlay->settings.saveToFile(settingsPath, overlay->kindName, &error)) {
        removeAll();
        outcome.failure = ImportOverlays::tr("its settings could not be written (%1)").arg(error);
        return outcome;
    }
    outcome.overlay = overlay.release();
    return outcome;
}

} // namespace

// The values are matched to Kind's fields by position, so a change in that struct's order has to
// be carried through all three rows. The blend number is one of those the blend mode picklist
// carries as data. A key that is neither of the two known ones gets the texture row.
ImportOverlays::Kind ImportOverlays::kindFor(int key)
{
    if (key == kBorder)
        return {tr("Border"), 1.5, 1.1, 100, 0, false, false, true};
    if (key == kLightEffect)
        return {tr("Light Effect"), 4.0, 2.5, 100, 2, true, true, false};
    return {tr("Texture"), 4.0, 2.5, 20, 2, true, false, true};
}

// "Scan.TIF" gives "tiff" and "photo.JPEG" gives "jpg", so each of these formats is written under
// one spelling. Other suffixes are only lower-cased, and a name without one gives an empty string.
QString ImportOverlays::extensionFor(const QFileInfo& source)
{
    const QString suffix = source.suffix().toLower();
    if (suffix == QLatin1String("jpeg"))
        return QStringLiteral("jpg");
    if (suffix == QLatin1String("tif"))
        return QStringLiteral("tiff");
    return suffix;
}

// The order matters: buildForm reads edited_ and kindInfo_, the lists must be filled before an
// entry can be chosen, and the starting values go in before the preview signals are connected.
ImportOverlays::ImportOverlays(int kind, const QStringList& categories, TextureDef* edited, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , kind_(kind)
    , kindInfo_(kindFor(kind))
    , categories_(categories)
    , edited_(edited)
{
    setObjectName(QStringLiteral("ImportOverlays"));
    buildForm();
    const bool editing = edited_ != nullptr;
    setWindowTitle(editing ? tr("Edit Overlay") : tr("Import Overlays"));
    (editing ? saveButton_ : importButton_)->setDefault(true);

    // The category: the caller's, the kind's own "My ..." and a new one.
    categoryPicklist_->addItems(categories_);
    // For the kind Border this is "My Borders" when untranslated. It is added only if the caller's
    // list lacks it, so the entry is not doubled, and it is preselected.
    const QString own = tr("My %1s").arg(kindInfo_.shownName);
    if (categoryPicklist_->findText(own) < 0)
        categoryPicklist_->addItem(own);
    categoryPicklist_->setCurrentIndex(categoryPicklist_->findText(own));
    categoryPicklist_->addSeparator();
    // This entry has to stay last: the handler below and chosenCategory recognise it by its index,
    // count() - 1.
    categoryPicklist_->addItem(tr("New Category..."));
    categoryLineEdit_->hide();
    connect(categoryPicklist_, &PicklistWidget::currentIndexChanged, this, [this](int index) {
        const bool typed = index == categoryPicklist_->count() - 1;
        if (typed)
            categoryLineEdit_->clear();
        categoryLineEdit_->setVisible(typed);
        if (typed)
            categoryLineEdit_->setFocus();
    });

    for (const auto& blend : QList<QPair<QString, int>>{{tr("Opacity"), 0},
                                                        {tr("Multiply (Darker)"), 1},
                                                        {tr("Screen (Lighter)"), 2},
                                                        {tr("Overlay"), 3},
                                                        {tr("Hard Light"), 9}})
        blendModePicklist_->addItem(blend.first, blend.second);
    // The data says whether the overlay moves freely; the code also selects by position, 0 for
    // stretching and 1 for moving, so the two must keep this order.
    alignmentPicklist_->addItem(tr("Stretch To Fill"), false);
    alignmentPicklist_->addItem(tr("Move Freely"), true);
    alignmentHolder_->setVisible(kindInfo_.alignmentShown);

    // Starting values: the kind's, then those the edited overlay holds.
    setZoomValue(1.0);
    opacitySlider_->setValueQuietly(kindInfo_.opacity);
    blendModePicklist_->setCurrentIndex(blendModePicklist_->findData(kindInfo_.blend));
    alignmentPicklist_->setCurrentIndex(kindInfo_.moveFreely ? 1 : 0);
    autoRotateCheckBox_->setChecked(kindInfo_.autoRotate);
    if (editing) {
        // Needed before startingText is asked, since that reads the overlay's settings.
        if (!edited_->settingsLoaded)
            edited_->loadSettings();
        thumbnailLabel_->setPixmap(edited_->thumbnailPixmap());
        hasOpacity_ = edited_->hasAlpha;
        SingleLayer layer;
        layer.fromString(startingText());
        nameLineEdit_->setText(edited_->name);
        // A category missing from the list leaves the kind's own one selected. The upper bound
        // keeps an overlay whose category happens to be called like the last entry from opening
        // the line edit.
        const int category = categoryPicklist_->findText(edited_->category);
        if (category >= 0 && category < categoryPicklist_->count() - 1)
            categoryPicklist_->setCurrentIndex(category);
        setZoomValue(layer.zoom);
        // The layer holds opacity as a fraction and the slider as percent: 0.35 becomes 35.
        // Rounding takes out the error of the float product.
        opacitySlider_->setValueQuietly(std::round(layer.opacity * 100));
        const int blend = blendModePicklist_->findData(layer.blendMode);
        if (blend >= 0)
            blendModePicklist_->setCurrentIndex(blend);
        alignmentPicklist_->setCurrentIndex(layer.moveFreely ? 1 : 0);
        alignmentHolder_->setVisible(layer.allowMoveFreely);
        // The flag is the opposite of the box: set, it means no turning to match the image.
        // overlayText inverts it again.
        autoRotateCheckBox_->setChecked(!layer.quarterTurnFlag);
        // An overlay without opacity cannot be laid over by opacity alone.
        blendModePicklist_->setItemEnabled(blendModePicklist_->findData(0), hasOpacity_);
    }
    // Auto-rotation can be chosen only for a stretched overlay. The box keeps its tick while
    // disabled, and overlayText still reads it.
    autoRotateCheckBox_->setEnabled(!alignmentPicklist_->currentData().toBool());

    // Connected after the starting values are set, so filling the controls sends out no previews.
    connect(zoomSlider_, &ParameterControl::ValueChanged, this, &ImportOverlays::updatePreview);
    connect(opacitySlider_, &ParameterControl::ValueChanged, this, &ImportOverlays::updatePreview);
    // With the centred style off, a reset asks its owner: back to the kind's start.
    connect(zoomSlider_, &SliderControl::resetRequested, this, [this] { setZoomValue(1.0); });
    connect(opacitySlider_, &SliderControl::resetRequested, this,
            [this] { opacitySlider_->setValueQuietly(kindInfo_.opacity); });
    connect(autoRotateCheckBox_, &QCheckBox::clicked, this, &ImportOverlays::updatePreview);
    // The warnings come first because that step may itself move the choice to Multiply, and the
    // preview has to show the mode finally chosen.
    connect(blendModePicklist_, &PicklistWidget::currentIndexChanged, this, [this] {
        updateOpacityWarnings();
        updatePreview();
    });
    connect(alignmentPicklist_, &PicklistWidget::currentIndexChanged, this, [this] {
        autoRotateCheckBox_->setEnabled(!alignmentPicklist_->currentData().toBool());
        updatePreview();
    });
    connect(tableWidget_, &QTableWidget::itemSelectionChanged, this, &ImportOverlays::onSelectionChanged);
    connect(selectFilesButton_, &QPushButton::clicked, this, &ImportOverlays::onSelectFiles);
    connect(removeButton_, &QToolButton::clicked, this, &ImportOverlays::onRemoveSelected);
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Delete), QKeySequence(Qt::Key_Backspace)}) {
        auto* shortcut = new QShortcut(key, this);
        connect(shortcut, &QShortcut::activated, this, [this] {
            // Not while a name or category is typed (a cell editor is a line edit too).
            if (!qobject_cast<QLineEdit*>(focusWidget()))
                onRemoveSelected();
        });
    }
    connect(importButton_, &QPushButton::clicked, this, &ImportOverlays::onImportClicked);
    connect(saveButton_, &QPushButton::clicked, this, &ImportOverlays::onSaveClicked);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);

    updateOpacityWarnings();
    QSettings settings;
    settings.beginGroup(objectName());
    if (!restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        resize(633, 558);
}

ImportOverlays::~ImportOverlays()
{
    // Both tasks end in callbacks that use this dialog, so they are cancelled before its members
    // go.
    for (int id : {loadId_, importId_}) {
        if (id != -1)
            BackgroundComputation::cancel(id);
    }
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // The overlays still belong to the dialog, so pointers got from importedOverlay or
    // importedOverlays are valid only as long as it lives.
    qDeleteAll(imported_);
}

// Makes the widgets and leaves the starting values to the constructor. Only edit mode creates
// nameLineEdit_, so other code has to test edited_ before using it.
void ImportOverlays::buildForm()
{
    const bool editing = edited_ != nullptr;
    setMinimumSize(600, 375);
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("ImportOverlays", true);
    auto* holderLayout = new QVBoxLayout(holder);
    holderLayout->setSpacing(4);
    auto* controls = new QWidget(holder);
    controls->setObjectName(QStringLiteral("widget"));
    controls->setProperty("OverlayControls", true);
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setSpacing(12);
    controlsLayout->setContentsMargins(20, 20, 20, 20);

    auto* left = new QWidget(controls);
    left->setObjectName(QStringLiteral("leftHolder"));
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    leftLayout->setSpacing(0);
    if (!editing) {
        auto* select = new QWidget(left);
        select->setObjectName(QStringLiteral("selectHolder"));
        auto* selectLayout = new QVBoxLayout(select);
        selectLayout->setContentsMargins(0, 0, 0, 0);
        selectLayout->setSpacing(4);
        auto* buttons = new QWidget(select);
        buttons->setObjectName(QStringLiteral("widget_4"));
        QHBoxLayout* row = rowIn(buttons);
        selectFilesButton_ = makeFlatButton(tr("Select Files..."), QStringLiteral("selectFilesButton"), buttons, false);
        row->addWidget(selectFilesButton_);
        row->addStretch();
        removeButton_ = new QToolButton(buttons);
        removeButton_->setObjectName(QStringLiteral("removeButton"));
        removeButton_->setFixedSize(22, 22);
        removeButton_->setAutoRaise(true);
        removeButton_->setIconSize(QSize(18, 18));
        QIcon minus;
        minus.addFile(QStringLiteral(":/res/minus_normal.png"), QSize(), QIcon::Normal);
        minus.addFile(QStringLiteral(":/res/minus_disabled.png"), QSize(), QIcon::Disabled);
        minus.addFile(QStringLiteral(":/res/minus_active.png"), QSize(), QIcon::Active);
        removeButton_->setIcon(minus);
        // A tool button shows its icon alone by default, so this minus sign is meant for the case
        // where the icon resource is absent and the style is switched to text.
        removeButton_->setText(QStringLiteral("\u2212"));
        if (!QFile::exists(QStringLiteral(":/res/minus_normal.png")))
            removeButton_->setToolButtonStyle(Qt::ToolButtonTextOnly);
        removeButton_->setToolTip(tr("Remove the selected file from the list to be imported"));
        removeButton_->setEnabled(false);
        row->addWidget(removeButton_);
        selectLayout->addWidget(buttons);
        tableWidget_ = new QTableWidget(0, 2, select);
        tableWidget_->setObjectName(QStringLiteral("tableWidget"));
        tableWidget_->setProperty("OverlayTable", true);
        tableWidget_->setSelectionMode(QAbstractItemView::SingleSelection);
        tableWidget_->setSelectionBehavior(QAbstractItemView::SelectRows);
        tableWidget_->setHorizontalHeaderLabels({tr("File"), tr("Name")});
        tableWidget_->horizontalHeader()->setDefaultSectionSize(200);
        tableWidget_->horizontalHeader()->setStretchLastSection(true);
        tableWidget_->verticalHeader()->hide();
        tableWidget_->setEditTriggers(QAbstractItemView::DoubleClicked);
        selectLayout->addWidget(tableWidget_);
        auto* hint = new QWidget(select);
        hint->setObjectName(QStringLiteral("widget_2"));
        QHBoxLayout* hintRow = rowIn(hint);
        hintRow->addStretch();
        renameInfoLabel_ = new QLabel(tr("Double-click in Name column to rename"), hint);
        renameInfoLabel_->setObjectName(QStringLiteral("renameInfoLabel"));
        renameInfoLabel_->setProperty("Information", true);
        renameInfoLabel_->hide();
        hintRow->addWidget(renameInfoLabel_);
        selectLayout->addWidget(hint);
        leftLayout->addWidget(select);
    } else {
        // The table's parts exist in both modes, so the slots need no checks.
        tableWidget_ = new QTableWidget(0, 2, this);
        tableWidget_->hide();
        selectFilesButton_ = makeFlatButton(QString(), QStringLiteral("selectFilesButton"), this, false);
        selectFilesButton_->hide();
        removeButton_ = new QToolButton(this);
        removeButton_->hide();
        renameInfoLabel_ = new QLabel(this);
        renameInfoLabel_->hide();
        auto* nameHolder = new QWidget(left);
        nameHolder->setObjectName(QStringLiteral("nameHolder"));
        QHBoxLayout* row = rowIn(nameHolder);
        row->addWidget(new QLabel(tr("Name:"), nameHolder));
        nameLineEdit_ = new QLineEdit(nameHolder);
        nameLineEdit_->setObjectName(QStringLiteral("nameLineEdit"));
        row->addWidget(nameLineEdit_);
        leftLayout->addWidget(nameHolder);
    }

    auto* common = new QWidget(left);
    common->setObjectName(QStringLiteral("commonHolder"));
    auto* commonLayout = new QVBoxLayout(common);
    commonLayout->setContentsMargins(0, 4, 0, 0);
    commonLayout->setSpacing(4);
    // The new picklist is stored through the pointer, so one helper can fill several members. The
    // holder is returned for the caller to add more to its row or to hide it as a whole.
    const auto picklistRow = [common](const char* holderName, const QString& label, const char* name,
                                      PicklistWidget** picklist) {
        auto* holder = new QWidget(common);
        holder->setObjectName(QLatin1String(holderName));
        QHBoxLayout* row = rowIn(holder);
        row->addWidget(new QLabel(label, holder));
        *picklist = new PicklistWidget(holder);
        (*picklist)->setObjectName(QLatin1String(name));
        (*picklist)->setProperty("autoDefault", false);
        (*picklist)->setProperty("flat", true);
        row->addWidget(*picklist);
        return holder;
    };
    QWidget* category = picklistRow("categoryHolder", tr("Category:"), "categoryPicklist", &categoryPicklist_);
    categoryLineEdit_ = new QLineEdit(category);
    categoryLineEdit_->setObjectName(QStringLiteral("categoryLineEdit"));
    category->layout()->addWidget(categoryLineEdit_);
    static_cast<QHBoxLayout*>(category->layout())->addStretch();
    commonLayout->addWidget(category);
    // The control arrives without a parent; setParent hands it to the holder, which then deletes
    // it.
    const auto sliderRow = [common](const char* holderName, const char* layoutName, SliderControl* control,
                                    const char* name) {
        auto* holder = new QWidget(common);
        holder->setObjectName(QLatin1String(holderName));
        holder->setMinimumHeight(20);
        QHBoxLayout* row = rowIn(holder);
        row->setObjectName(QLatin1String(layoutName));
        row->setContentsMargins(4, 0, 0, 0);
        control->setParent(holder);
        control->setObjectName(QLatin1String(name));
        row->addWidget(control, 1);
        return holder;
    };
    const auto labelWidth = [this](const QString& text) { return fontMetrics().horizontalAdvance(text) + 8; };
    // The range runs from 1.0 to the kind's zoomMaximum, the same limits setZoomValue holds values
    // to; the two have to change together.
    zoomSlider_ = new DoubleSliderControl(
        0, tr("Zoom:"), tr("Resize the texture to move it away from image content that you want visible"),
        labelWidth(tr("Zoom:")), 2, 1.0, kindInfo_.zoomMaximum, 0.8, kindInfo_.zoomPivot, 0.1);
    zoomSlider_->setStepSizes(0.01, 0.05, 0.15);
    zoomSlider_->setCenteredStyleDisabled(true);
    zoomSlider_->setFallbackDefault(1.0);
    commonLayout->addWidget(sliderRow("zoomHolder", "zoomControls", zoomSlider_, "zoomSlider"));
    opacitySlider_ = new IntSliderControl(0, tr("Opacity:"), tr("Make the texture more or less visible"), 5, 100,
                                          labelWidth(tr("Opacity:")));
    opacitySlider_->setCenteredStyleDisabled(true);
    opacitySlider_->setFallbackDefault(kindInfo_.opacity);
    commonLayout->addWidget(sliderRow("opacityHolder", "opacityControls", opacitySlider_, "opacitySlider"));
    QWidget* blend = picklistRow("blendModeHolder", tr("Blend Mode:"), "blendModePicklist", &blendModePicklist_);
    static_cast<QHBoxLayout*>(blend->layout())->addStretch();
    commonLayout->addWidget(blend);
    alignmentHolder_ = picklistRow("alignmentHolder", tr("Alignment:"), "alignmentPicklist", &alignmentPicklist_);
    static_cast<QHBoxLayout*>(alignmentHolder_->layout())->addStretch();
    commonLayout->addWidget(alignmentHolder_);
    autoRotateCheckBox_ = new QCheckBox(tr("Auto-rotate to match image orientation"), common);
    autoRotateCheckBox_->setObjectName(QStringLiteral("autoRotateCheckBox"));
    autoRotateCheckBox_->setToolTip(tr("Automatically rotate the overlay so that it matches the orientation of the "
                                       "image. Recommended for borders and textures."));
    commonLayout->addWidget(autoRotateCheckBox_);
    leftLayout->addWidget(common);
    if (editing)
        leftLayout->addStretch();
    controlsLayout->addWidget(left, 1);

    auto* right = new QWidget(controls);
    right->setObjectName(QStringLiteral("rightHolder"));
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setContentsMargins(0, 0, 0, 0);
    if (!editing)
        rightLayout->addSpacing(46);
    thumbnailLabel_ = new QLabel(right);
    thumbnailLabel_->setObjectName(QStringLiteral("thumbnailLabel"));
    thumbnailLabel_->setFixedSize(kThumbnailSide, kThumbnailSide);
    thumbnailLabel_->setAlignment(Qt::AlignCenter);
    thumbnailLabel_->setProperty("OverlayThumbnail", true);
    rightLayout->addWidget(thumbnailLabel_, 0, Qt::AlignHCenter);
    opacityWarningHolder_ = new QWidget(right);
    opacityWarningHolder_->setObjectName(QStringLiteral("opacityWarningHolder"));
    auto* warningLayout = new QVBoxLayout(opacityWarningHolder_);
    warningLayout->setContentsMargins(0, 4, 0, 0);
    warningLayout->setSpacing(4);
    auto* warningIcon = new QLabel(opacityWarningHolder_);
    warningIcon->setObjectName(QStringLiteral("warningIconLabel"));
    warningIcon->setPixmap(QPixmap(QStringLiteral(":/res/warning.png")));
    warningLayout->addWidget(warningIcon);
    auto* warning = new QLabel(tr("The selected file does not contain an opacity channel."), opacityWarningHolder_);
    warning->setObjectName(QStringLiteral("warningLabel"));
    warning->setFixedWidth(120);
    warning->setWordWrap(true);
    warningLayout->addWidget(warning);
    auto* learnMore = makeFlatButton(tr("Learn More"), QStringLiteral("learnMoreButton"), opacityWarningHolder_, false);
    connect(learnMore, &QPushButton::clicked, this, [] {
        QDesktopServices::openUrl(QUrl(tr("https://help.lumivane.app/x7/importing-overlays")));
    });
    warningLayout->addWidget(learnMore);
    rightLayout->addWidget(opacityWarningHolder_);
    rightLayout->addStretch();
    controlsLayout->addWidget(right);
    holderLayout->addWidget(controls, 1);

    auto* buttons = new QWidget(holder);
    buttons->setObjectName(QStringLiteral("buttonHolder"));
    auto* buttonRow = new QHBoxLayout(buttons);
    buttonRow->setContentsMargins(0, 8, 0, 0);
    buttonRow->setSpacing(8);
    anyOpacityWarningLabel_ = new QLabel(tr("Images without opacity will be set to Multiply (Darker)"), buttons);
    anyOpacityWarningLabel_->setObjectName(QStringLiteral("anyOpacityWarningLabel"));
    anyOpacityWarningLabel_->setProperty("Information", true);
    buttonRow->addWidget(anyOpacityWarningLabel_);
    buttonRow->addStretch();
    cancelButton_ = makeFlatButton(tr("Cancel"), QStringLiteral("cancelButton"), buttons, false);
    buttonRow->addWidget(cancelButton_);
    saveButton_ = makeFlatButton(tr("Save"), QStringLiteral("saveButton"), buttons);
    saveButton_->setVisible(editing);
    buttonRow->addWidget(saveButton_);
    importButton_ = makeFlatButton(tr("Import"), QStringLiteral("importButton"), buttons);
    importButton_->setVisible(!editing);
    importButton_->setEnabled(false);
    buttonRow->addWidget(importButton_);
    holderLayout->addWidget(buttons);
    verticalLayout->addWidget(holder);
}

void ImportOverlays::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (shownOnce_)
        return;
    shownOnce_ = true;
    // The picker blocks until it is closed, so it is started from a timer after this event has
    // returned and the dialog can appear first. Being tied to this, the call is dropped if the
    // dialog goes before then.
    if (!edited_ && choosesFilesOnShow_ && entries_.isEmpty())
        QTimer::singleShot(10, this, &ImportOverlays::onSelectFiles);
}

double ImportOverlays::zoomValue() const
{
    return zoomSlider_->currentValue();
}

// A stored zoom may lie outside the kind's range: for a border, 3.0 becomes 1.5 and 0.5 becomes
// 1.0.
void ImportOverlays::setZoomValue(double zoom)
{
    zoomSlider_->setValueQuietly(qBound(1.0, zoom, kindInfo_.zoomMaximum));
}

QString ImportOverlays::startingText() const
{
    // Asks whether a value is really stored under the key, in the current layer or globally,
    // before it is read; an edited overlay without one starts from an empty text.
    const auto holds = [](const MediaParams& settings, int key) {
        return settings.currentLayer().values.contains(key) || settings.global().values.contains(key);
    };
    if (edited_ && edited_->key != 0 && holds(edited_->settings, edited_->key))
        return edited_->settings.value(edited_->key).toString();
    if (edited_)
        return QString();
    return ParameterRegistry::instance().defaultValue(kind_).toString();
}

// Starts from the stored or default layer and overwrites what the controls govern, so fields
// without a control keep their values unless reset here. Import asks for it once per picture, as
// hasOpacity differs between them; Save and the previews ask for the current one.
QString ImportOverlays::overlayText(const QString& imageFile, bool forImport, bool hasOpacity,
                                    bool keepOffset) const
{
    SingleLayer layer;
    layer.fromString(startingText());
    // A new overlay is switched on and given its picture, if one is named; an edited one keeps its
    // own path and its own on or off state.
    if (!edited_) {
        if (!imageFile.isEmpty())
            layer.filePath = imageFile;
        layer.enabled = true;
    }
    // Only Save keeps where the overlay was moved to; previews show it unmoved.
    if (!keepOffset)
        layer.loadOffsetX = layer.loadOffsetY = 0.0f;
    // Mode 0 is changed to 1 only for an import; a preview or a save keeps the mode as chosen.
    int blend = blendModePicklist_->currentData().toInt();
    // A picture without opacity cannot be laid over by opacity alone.
    if (forImport && blend == 0 && !hasOpacity)
        blend = 1;
    layer.blendMode = blend;
    layer.quarterTurnFlag = !autoRotateCheckBox_->isChecked();
    layer.opacity = float(opacitySlider_->currentValue()) / 100.0f;
    layer.setZoom(float(zoomValue()));
    if (kind_ != kBorder)
        layer.moveFreely = alignmentPicklist_->currentData().toBool();
    layer.allowMoveFreely = kind_ != kBorder;
    return layer.toString();
}

// The last entry stands for the typed text, returned as it was entered; validateInput turns an
// empty one away.
QString ImportOverlays::chosenCategory() const
{
    if (categoryPicklist_->currentIndex() == categoryPicklist_->count() - 1)
        return categoryLineEdit_->text();
    return categoryPicklist_->currentText();
}

void ImportOverlays::onSelectFiles()
{
    QSettings settings;
    settings.beginGroup(objectName());
    const QString start = settings
                              .value(QStringLiteral("SelectFilesDirectory"),
                                     QStandardPaths::standardLocations(QStandardPaths::DesktopLocation).value(0))
                              .toString();
    const QStringList paths = QFileDialog::getOpenFileNames(this, tr("Select Files"), start,
                                                            tr("Images (*.png *.jpeg *.jpg *.tif *.tiff)"));
    if (paths.isEmpty())
        return;
    settings.setValue(QStringLiteral("SelectFilesDirectory"), QFileInfo(paths.first()).absoluteDir().canonicalPath());
    addFiles(paths);
}

void ImportOverlays::addFiles(const QStringList& paths)
{
    QStringList wanted;
    // Files already listed are found by comparing QFileInfo, which sees different spellings of one
    // path as the same file; within the new paths only the same text counts as a repeat.
    for (const QString& path : paths) {
        const QFileInfo info(path);
        bool listed = false;
        for (const auto& entry : qAsConst(entries_))
            listed |= entry->file == info;
        if (!listed && !wanted.contains(path))
            wanted << path;
    }
    // The signal is sent here too, so whoever waits for it is not left waiting when there is
    // nothing to load.
    if (wanted.isEmpty()) {
        emit filesLoaded();
        return;
    }
    // Shared by the two steps: the worker fills the list and the finish step reads it. Both
    // lambdas hold it, so the worker can go on filling it even if the dialog goes first.
    auto loaded = std::make_shared<QList<std::shared_ptr<OverlayFileEntry>>>();
    selectFilesButton_->setEnabled(false);
    loadId_ = BackgroundComputation::start(
        QStringLiteral("ImportOverlays::addFiles"),
        [wanted, loaded](int) {
            // Null results are appended as well, so position i here belongs to wanted[i].
            for (const QString& path : wanted)
                loaded->append(loadEntry(path));
        },
        [this, wanted, loaded](int) {
            loadId_ = -1;
            selectFilesButton_->setEnabled(true);
            QStringList unsupported;
            for (int i = 0; i < wanted.size(); ++i) {
                std::shared_ptr<OverlayFileEntry> entry = loaded->value(i);
                if (!entry) {
                    unsupported << QFileInfo(wanted[i]).fileName();
                    continue;
                }
                entry->thumbnail = compositeOverCheckerboard(QPixmap::fromImage(entry->thumbnailImage));
                // Entry and row are added together; the rest of the dialog relies on entries_[i]
                // belonging to table row i.
                entries_.append(entry);
                const int row = tableWidget_->rowCount();
                tableWidget_->insertRow(row);
                auto* file = new QTableWidgetItem(entry->file.fileName());
                file->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
                tableWidget_->setItem(row, 0, file);
                tableWidget_->setItem(row, 1, new QTableWidgetItem(entry->file.baseName()));
            }
            if (unsupported.size() == 1)
                warn(tr("Unsupported file"),
                     tr("File '%1' was not added because it is in an unsupported format.").arg(unsupported.first()));
            else if (unsupported.size() > 1)
                warn(tr("Unsupported files"),
                     tr("%1 files were not added because they are in unsupported formats.").arg(unsupported.size()));
            if (!entries_.isEmpty()) {
                // An existing selection is left alone. Selecting the first row runs
                // onSelectionChanged, which shows its thumbnail and sends a preview.
                if (tableWidget_->selectedItems().isEmpty())
                    tableWidget_->setCurrentCell(0, 0);
                updateOpacityWarnings();
                renameInfoLabel_->show();
                importButton_->setEnabled(true);
                importButton_->setFocus();
            }
            emit filesLoaded();
        },
        nullptr, 0);
}

void ImportOverlays::onSelectionChanged()
{
    const QList<QTableWidgetSelectionRange> ranges = tableWidget_->selectedRanges();
    selectedRow_ = ranges.isEmpty() ? -1 : ranges.first().topRow();
    removeButton_->setEnabled(selectedRow_ != -1);
    if (selectedRow_ >= 0 && selectedRow_ < entries_.size()) {
        thumbnailLabel_->setPixmap(entries_[selectedRow_]->thumbnail);
        hasOpacity_ = entries_[selectedRow_]->hasOpacity;
    } else {
        thumbnailLabel_->clear();
        hasOpacity_ = true;
    }
    updateOpacityWarnings();
    updatePreview();
}

void ImportOverlays::onRemoveSelected()
{
    if (selectedRow_ < 0 || selectedRow_ >= entries_.size())
        return;
    // Removing the row can change the selection while entries_ and the table are out of step. The
    // table's signals are held back, and onSelectionChanged is called once at the end with both
    // agreeing.
    const QSignalBlocker quiet(tableWidget_);
    entries_.removeAt(selectedRow_);
    tableWidget_->removeRow(selectedRow_);
    if (entries_.isEmpty()) {
        renameInfoLabel_->hide();
        importButton_->setEnabled(false);
        selectFilesButton_->setFocus();
    }
    onSelectionChanged();
}

void ImportOverlays::updateOpacityWarnings()
{
    int blend = blendModePicklist_->currentData().toInt();
    bool anyWithout = false;
    bool anyWith = false;
    for (const auto& entry : qAsConst(entries_)) {
        anyWithout |= !entry->hasOpacity;
        anyWith |= entry->hasOpacity;
    }
    if (!edited_) {
        // An empty list leaves mode 0 open. If each listed picture lacks opacity, mode 0 is
        // disabled and a current 0 is moved to 1; with a mixed list it stays, and the import
        // changes the mode only for the pictures that need it.
        const bool opacityPossible = entries_.isEmpty() || anyWith;
        blendModePicklist_->setItemEnabled(blendModePicklist_->findData(0), opacityPossible);
        if (!opacityPossible && blend == 0) {
            // Without the blocker, the change of index would call this method again and send a
            // preview from within it.
            const QSignalBlocker quiet(blendModePicklist_);
            blendModePicklist_->setCurrentIndex(blendModePicklist_->findData(1));
            blend = 1;
        }
    }
    anyOpacityWarningLabel_->setVisible(!edited_ && blend == 0 && anyWithout);
    opacityWarningHolder_->setVisible(blend == 0 && !hasOpacity_);
}

void ImportOverlays::updatePreview()
{
    if (edited_) {
        emit texturePreview(kind_, overlayText(QString(), false, hasOpacity_));
        return;
    }
    const QString path = selectedRow_ >= 0 && selectedRow_ < entries_.size()
        ? entries_[selectedRow_]->file.canonicalFilePath()
        : QString();
    // With no picture selected, the starting text takes the place of what an earlier preview
    // showed.
    if (path.isEmpty()) {
        emit texturePreview(kind_, startingText());
        return;
    }
    emit texturePreview(kind_, overlayText(path, false, hasOpacity_));
}

void ImportOverlays::warn(const QString& title, const QString& text)
{
    LvMessageBox::warning(this, title, text, QMessageBox::Ok);
}

bool ImportOverlays::validateInput()
{
    if (edited_ && nameLineEdit_->text().trimmed().isEmpty()) {
        warn(tr("Blank Name"), tr("Name cannot be blank"));
        nameLineEdit_->setFocus();
        return false;
    }
    if (!edited_) {
        for (int row = 0; row < tableWidget_->rowCount(); ++row) {
            QTableWidgetItem* name = tableWidget_->item(row, 1);
            if (!name || name->text().trimmed().isEmpty()) {
                warn(tr("Blank Name"), tr("Name cannot be blank"));
                if (name)
                    tableWidget_->editItem(name);
                return false;
            }
        }
    }
    if (chosenCategory().isEmpty()) {
        warn(tr("Blank Category"), tr("Category cannot be blank"));
        categoryLineEdit_->setFocus();
        return false;
    }
    return true;
}

void ImportOverlays::onImportClicked()
{
    // The rows are read by entry index below, so both counts have to agree. A second click during
    // an import is ignored.
    if (isImporting() || !validateInput() || entries_.isEmpty() || entries_.size() != tableWidget_->rowCount())
        return;
    thumbnailLabel_->clear();
    const QString folder = texturesFolder();
    QDir().mkpath(folder);
    QList<ImportJob> jobs;
    for (int row = 0; row < entries_.size(); ++row) {
        const std::shared_ptr<OverlayFileEntry>& entry = entries_[row];
        // A file that has gone gives no canonical path and is left out, so jobs may be shorter
        // than the table.
        if (!QFileInfo::exists(entry->file.canonicalFilePath()))
            continue;
        // The path stays empty until importOne has picked a name, and the opacity passed is the
        // entry's own, so one batch can mix modes 0 and 1.
        jobs.append({entry, tableWidget_->item(row, 1)->text().trimmed(),
                     overlayText(QString(), true, entry->hasOpacity)});
    }
    // Copied into locals, so that the worker captures values and does not reach into the dialog.
    const QString category = chosenCategory();
    const int kind = kind_;
    auto outcomes = std::make_shared<QList<ImportOutcome>>();
    importButton_->setEnabled(false);
    importId_ = BackgroundComputation::start(
        QStringLiteral("ImportOverlays::import"),
        [jobs, folder, kind, category, outcomes](int) {
            // One outcome is added per job, failed or not, so the finish step can match them by
            // index.
            for (const ImportJob& job : jobs)
                outcomes->append(importOne(job, folder, kind, category));
        },
        [this, jobs, outcomes](int) {
            importId_ = -1;
            importButton_->setEnabled(!entries_.isEmpty());
            QStringList failures;
            for (int i = 0; i < outcomes->size(); ++i) {
                ImportOutcome& outcome = (*outcomes)[i];
                // exchange leaves a null behind, so the cleanup that deletes the remaining
                // overlays does not free one the dialog now owns.
                if (outcome.overlay)
                    imported_.append(std::exchange(outcome.overlay, nullptr));
                else
                    failures << QStringLiteral("%1: %2").arg(jobs[i].entry->file.fileName(), outcome.failure);
            }
            // After the message, a batch with at least one success still closes the dialog; if all
            // failed it stays open, with Import enabled again for another try.
            if (!failures.isEmpty())
                warn(tr("Import Failed"),
                     tr("These files were not imported:\n%1").arg(failures.join(QLatin1Char('\n'))));
            // Files gone since they were listed are skipped without a word;
            // only a failure keeps the dialog open.
            if (!imported_.isEmpty() || failures.isEmpty())
                accept();
        },
        [outcomes] {
            // What the dialog did not take (it went before the end) is let go.
            for (const ImportOutcome& outcome : qAsConst(*outcomes))
                delete outcome.overlay;
        },
        0);
}

void ImportOverlays::onSaveClicked()
{
    if (!edited_ || !validateInput())
        return;
    // Built before edited_ is changed, since overlayText starts from the settings still stored
    // there. The last argument keeps the offset the overlay was moved by.
    const QString text = overlayText(QString(), false, hasOpacity_, true);
    edited_->setCategory(chosenCategory());
    edited_->setName(nameLineEdit_->text());
    // The key is set before the value, because the text is stored under edited_->key; with a key
    // of 0 no text is stored.
    edited_->setKey(kind_);
    if (edited_->key != 0)
        edited_->settings.setValue(edited_->key, text);
    edited_->settingsLoaded = true;
    QString error;
    if (!edited_->settings.saveToFile(edited_->settingsPath, edited_->kindName, &error)) {
        warn(tr("Save Failed"), tr("The overlay's settings could not be written: %1").arg(error));
        return;
    }
    accept();
}

// Null if nothing was imported; without a usable selection the first overlay is returned. The
// caller does not become the owner.
TextureDef* ImportOverlays::importedOverlay() const
{
    if (imported_.isEmpty())
        return nullptr;
    return selectedRow_ >= 0 && selectedRow_ < imported_.size() ? imported_[selectedRow_] : imported_.first();
}

QList<TextureDef*> ImportOverlays::importedOverlays() const
{
    return imported_;
}
