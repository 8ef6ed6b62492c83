/*
 * Builds the page in the constructor, then keeps it in step with the converter object in both
 * directions: user actions call the converter's setters, and its change signals update the
 * widgets. The path and the found state arrive through onPathChanged, which keeps them and lets
 * updateWatcher decide whether a file system watcher is needed. That watcher exists only while the
 * page is visible and the converter is not found. A directory change asks the converter again and
 * goes through onPathChanged once more, which moves the watch or ends it.
 */
#include "DNGPreferences.h"

#include "ChooseApplication.h"
#include "ClickableWidget.h"
#include "PicklistWidget.h"
#include "StyleManager.h"

#include <QCheckBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

// The converter must not be null and has to outlive the page's use of it: it is read here and
// again on later clicks.
DNGPreferences::DNGPreferences(DNGConverter* converter, QWidget* parent) : PreferencesPane(parent), converter_(converter)
{
    setObjectName(QStringLiteral("DNGPreferences"));
    setWindowTitle(QStringLiteral("DNG"));
    auto* pageLayout = new QVBoxLayout(this);
    pageLayout->setObjectName(QStringLiteral("verticalLayout"));
    pageLayout->setSpacing(0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    pageLayout->addWidget(holder);
    auto* layout = new QVBoxLayout(holder);
    layout->setObjectName(QStringLiteral("verticalLayout_4"));
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    auto* title = new QLabel(tr("Adobe DNG Converter"), holder);
    title->setObjectName(QStringLiteral("label"));
    title->setProperty("Section", true);
    layout->addWidget(title);
    auto* info = new QLabel(tr("Configure Adobe DNG Converter to convert RAW files to DNG"), holder);
    info->setObjectName(QStringLiteral("label_3"));
    info->setProperty("Information", true);
    layout->addWidget(info);
    layout->addSpacing(8);

    auto* converterHolder = new ClickableWidget(holder);
    converterHolder->setObjectName(QStringLiteral("converterHolder"));
    auto* row = new QHBoxLayout(converterHolder);
    row->setSpacing(8);
    row->setContentsMargins(0, 0, 0, 0);
    auto* location = new QLabel(tr("Location"), converterHolder);
    location->setObjectName(QStringLiteral("label_2"));
    row->addWidget(location);
    converterLineEdit_ = new QLineEdit(converterHolder);
    converterLineEdit_->setObjectName(QStringLiteral("converterLineEdit"));
    // Read-only, since a new path enters through locateConverter and is not typed.
    converterLineEdit_->setReadOnly(true);
    converterLineEdit_->setPlaceholderText(tr("Find install location..."));
    // A click on the field reaches the row, which opens the chooser.
    converterLineEdit_->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(converterLineEdit_, 1);
    auto* browse = new QToolButton(converterHolder);
    browse->setObjectName(QStringLiteral("browseFilesButton"));
    browse->setFixedSize(24, 24);
    browse->setFocusPolicy(Qt::ClickFocus);
    browse->setAutoRaise(true);
    browse->setToolTip(tr("Locate Adobe DNG Converter"));
    QIcon folder(QStringLiteral(":/res/folder.png"));
    folder.addFile(QStringLiteral(":/res/folder_active.png"), QSize(), QIcon::Active);
    browse->setIcon(folder);
    row->addWidget(browse);
    layout->addWidget(converterHolder);

    notFoundLabel_ = new QLabel(holder);
    notFoundLabel_->setObjectName(QStringLiteral("notFoundLabel"));
    notFoundLabel_->setTextFormat(Qt::RichText);
    notFoundLabel_->setOpenExternalLinks(true);
    notFoundLabel_->setProperty("Information", true);
    notFoundLabel_->setWordWrap(true);
    // The inner arg puts the translated word into the anchor, the outer one puts the anchor into
    // the sentence, so a translation may place it anywhere.
    QString notFound = tr("Converter not found - find the install location above, or %1 and install it")
                           .arg(QStringLiteral("<a href='https://helpx.adobe.com/camera-raw/using/adobe-dng-converter.html'>%1</a>")
                                    .arg(tr("download")));
    // The link takes the style's link colour.
    const StyleManager* styles = StyleManager::instance();
    const QString linkStyle = styles ? styles->textStyle(QStringLiteral("link")) : QString();
    // The style goes in after the sentence is translated, so translators see only the placeholder.
    notFound.replace(QStringLiteral("<a href="), QStringLiteral("<a style='%1' href=").arg(linkStyle.toHtmlEscaped()),
                     Qt::CaseSensitive);
    notFoundLabel_->setText(notFound);
    layout->addWidget(notFoundLabel_);
    layout->addSpacing(12);
    auto* optionsLabel = new QLabel(tr("Options"), holder);
    optionsLabel->setObjectName(QStringLiteral("label_4"));
    layout->addWidget(optionsLabel);

    auto* options = new QWidget(holder);
    options->setObjectName(QStringLiteral("widget_2"));
    auto* optionLayout = new QVBoxLayout(options);
    optionLayout->setSpacing(8);
    optionLayout->setContentsMargins(20, 0, 0, 0);
    embedOriginal_ = new QCheckBox(tr("Embed original RAW file"), options);
    embedOriginal_->setObjectName(QStringLiteral("embedOriginalCheckBox"));
    lossyCompression_ = new QCheckBox(tr("Lossy Compression"), options);
    lossyCompression_->setObjectName(QStringLiteral("lossyCompressionCheckBox"));
    fastLoadData_ = new QCheckBox(tr("Fast load data"), options);
    fastLoadData_->setObjectName(QStringLiteral("fastLoadDataCheckBox"));
    optionLayout->addWidget(embedOriginal_);
    optionLayout->addWidget(lossyCompression_);
    optionLayout->addWidget(fastLoadData_);
    auto* jpegRow = new QHBoxLayout;
    jpegRow->setSpacing(4);
    auto* jpegLabel = new QLabel(tr("JPEG preview:"), options);
    jpegLabel->setObjectName(QStringLiteral("label_5"));
    jpegRow->addWidget(jpegLabel);
    jpegPreview_ = new PicklistWidget(options);
    jpegPreview_->setObjectName(QStringLiteral("jpegPreviewPicklist"));
    // The enum value is the item data, so lookups do not depend on the order or the translation of
    // the items.
    jpegPreview_->addItem(tr("None"), int(DNGConverter::JPEGNone));
    jpegPreview_->addItem(tr("Medium"), int(DNGConverter::JPEGMedium));
    jpegPreview_->addItem(tr("Full size"), int(DNGConverter::JPEGFull));
    jpegRow->addWidget(jpegPreview_);
    jpegRow->addStretch(1);
    optionLayout->addLayout(jpegRow);
    layout->addWidget(options);
    layout->addStretch(1);

    // The first state is set by a direct call, since the signal connected below reports later
    // changes only. The page is not visible yet, so no watcher is made here.
    onPathChanged(converter_->path(), converter_->installationFound());
    connect(converter_, &DNGConverter::pathChanged, this, &DNGPreferences::onPathChanged);
    connect(browse, &QToolButton::clicked, this, &DNGPreferences::locateConverter);
    connect(converterHolder, &ClickableWidget::clicked, this, &DNGPreferences::locateConverter);

    // One entry per check box: the widget, its start value, and the converter's signal and setter
    // for the same option.
    const struct
    {
        QCheckBox* box;
        bool value;
        void (DNGConverter::*changed)(bool);
        void (DNGConverter::*set)(bool);
    } boxes[] = {
        {embedOriginal_, converter_->embedOriginalRAWFile(), &DNGConverter::embedOriginalRAWFileChanged,
         &DNGConverter::setEmbedOriginalRAWFile},
        {lossyCompression_, converter_->lossyCompression(), &DNGConverter::lossyCompressionChanged,
         &DNGConverter::setLossyCompression},
        {fastLoadData_, converter_->fastLoadData(), &DNGConverter::fastLoadDataChanged, &DNGConverter::setFastLoadData},
    };
    for (const auto& b : boxes) {
        b.box->setChecked(b.value);
        // setChecked does not emit clicked, so a value coming from the converter is shown without
        // being sent back to it.
        connect(converter_, b.changed, b.box, &QCheckBox::setChecked);
        connect(b.box, &QCheckBox::clicked, converter_, b.set);
    }
    onJPEGOptionChanged(converter_->jpegOption());
    connect(converter_, &DNGConverter::jpegOptionChanged, this, &DNGPreferences::onJPEGOptionChanged);
    connect(jpegPreview_, &PicklistWidget::currentIndexEdited, this, [this] {
        converter_->setJPEGOption(DNGConverter::JPEGOption(jpegPreview_->currentData().toInt()));
    });
}

// Also called by the constructor and the directory handler. Both members are stored before
// updateWatcher runs, because it decides from them.
void DNGPreferences::onPathChanged(const QString& path, bool installationFound)
{
    converterLineEdit_->setText(path);
    notFoundLabel_->setVisible(!installationFound);
    path_ = path;
    installationFound_ = installationFound;
    updateWatcher();
}

// A value that has no item leaves the selection as it was.
void DNGPreferences::onJPEGOptionChanged(DNGConverter::JPEGOption jpegOption)
{
    const int index = jpegPreview_->findData(int(jpegOption));
    if (index >= 0)
        jpegPreview_->setCurrentIndex(index);
}

// The change may be anything in that folder, so the converter is asked again. If it is found now,
// the watcher goes; if only a deeper folder has appeared, the watch moves down to it.
void DNGPreferences::onWatcherDirectoryChanged()
{
    onPathChanged(converter_->path(), converter_->installationFound());
}

// An empty choice changes nothing. A new path goes to the converter alone; the page's own fields
// are set in onPathChanged.
void DNGPreferences::locateConverter()
{
    const QString chosen = chooseApplication();
    if (!chosen.isEmpty())
        converter_->setPath(chosen);
}

QStringList DNGPreferences::watchedFolders() const
{
    return watcher_ ? watcher_->directories() : QStringList();
}

// Brings the watcher in line with visible_, installationFound_ and path_, so it has to be called
// after a change to one of them. Calling it again in the same state does nothing.
void DNGPreferences::updateWatcher()
{
    if (!visible_ || installationFound_) {
        if (watcher_) {
            // This can run inside the watcher's own signal, while its engine
            // still reads its events: it goes once that has returned.
            watcher_->disconnect(this);
            watcher_->deleteLater();
            // Cleared at once, so that the next show makes a new watcher and does not use the one
            // waiting to be deleted.
            watcher_ = nullptr;
        }
        return;
    }
    if (!watcher_) {
        watcher_ = new QFileSystemWatcher(this);
        connect(watcher_, &QFileSystemWatcher::directoryChanged, this, &DNGPreferences::onWatcherDirectoryChanged);
    }
    // The nearest folder on the way that exists: an installation creates
    // what is missing below it.
    QString folder = path_.isEmpty() ? QDir::rootPath() : QFileInfo(path_).absolutePath();
    // Climbs until a folder exists: for /opt/a/b/tool with only /opt present it tries /opt/a/b,
    // then /opt/a, and stops at /opt.
    while (!folder.isEmpty() && !QFileInfo(folder).isDir()) {
        const QString up = QFileInfo(folder).absolutePath();
        // A root is its own parent; without this check a missing root, such as an absent drive,
        // would loop forever.
        if (up == folder)
            break;
        folder = up;
    }
    const QStringList watched = watcher_->directories();
    if (watched == QStringList{folder})
        return;
    // One folder is watched at a time, so the old one goes first. Qt warns when it is given an
    // empty list to remove.
    if (!watched.isEmpty())
        watcher_->removePaths(watched);
    watcher_->addPath(folder);
}

void DNGPreferences::showEvent(QShowEvent* event)
{
    // Set before the call, or updateWatcher would still take the page for hidden.
    visible_ = true;
    updateWatcher();
    PreferencesPane::showEvent(event);
}

void DNGPreferences::hideEvent(QHideEvent* event)
{
    if (visible_) {
        visible_ = false;
        updateWatcher();
    }
    PreferencesPane::hideEvent(event);
}
