/*
 * Lets the user set a name template and a destination for a batch of files, then confirm the
 * rename. The constructor builds the window and points the two embedded widgets at settings
 * objects that live inside the batch. Clicking Rename only validates and accepts; no file is
 * touched here, so the work is left to whoever ran the dialog and sees its result. The destructor
 * stores the window geometry and detaches both widgets from the batch.
 */
#include "BulkRename.h"

#include "DestinationWidget.h"
#include "FileBatch.h"
#include "FileNamingWidget.h"
#include "ImageMediaItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

namespace {

// The dynamic property "Section" tells these headings apart from ordinary labels such as
// countLabel_, which does not get it.
QLabel* sectionLabel(const QString& text, const char* name, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QLatin1String(name));
    label->setProperty("Section", true);
    return label;
}

} // namespace

// The batch is dereferenced without a check, so it must not be null, and it must stay alive until
// the destructor has run. The dialog keeps plain references to the batch and the managers and
// deletes none of them.
BulkRename::BulkRename(FileBatch* batch, FileNamingPresetManager* namingPresets,
                       DestinationPresetManager* destinationPresets, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , batch_(batch)
    , namingPresets_(namingPresets)
    , destinationPresets_(destinationPresets)
{
    setObjectName(QStringLiteral("BulkRename"));
    resize(650, 570);
    setMinimumSize(650, 570);
    setWindowTitle(tr("Bulk Rename"));
    auto* verticalLayout = new QVBoxLayout(this);
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("BulkRename", true);
    auto* verticalLayout_2 = new QVBoxLayout(holder);
    verticalLayout_2->setSpacing(8);
    verticalLayout_2->addWidget(sectionLabel(tr("Rename Multiple Files"), "label", holder));

    auto* settingsScrollArea = new QScrollArea(holder);
    settingsScrollArea->setObjectName(QStringLiteral("settingsScrollArea"));
    settingsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settingsScrollArea->setWidgetResizable(true);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    auto* settingsHolder = new QWidget;
    settingsHolder->setObjectName(QStringLiteral("settingsHolder"));
    auto* verticalLayout_3 = new QVBoxLayout(settingsHolder);
    verticalLayout_3->setSpacing(8);
    const QMargins margins = verticalLayout_3->contentsMargins();
    verticalLayout_3->setContentsMargins(20, margins.top(), 40, 20);
    verticalLayout_3->addWidget(sectionLabel(tr("File Naming"), "label_2", settingsHolder));
    fileNamingWidget_ = new FileNamingWidget(settingsHolder);
    fileNamingWidget_->setObjectName(QStringLiteral("fileNamingWidget"));
    verticalLayout_3->addWidget(fileNamingWidget_);
    verticalLayout_3->addSpacing(16);
    verticalLayout_3->addWidget(sectionLabel(tr("Destination"), "label_3", settingsHolder));
    destinationWidget_ = new DestinationWidget(settingsHolder);
    destinationWidget_->setObjectName(QStringLiteral("destinationWidget"));
    verticalLayout_3->addWidget(destinationWidget_);
    verticalLayout_3->addStretch(1);
    settingsScrollArea->setWidget(settingsHolder);
    // The sections sit on the dialog's own background.
    settingsScrollArea->setFrameShape(QFrame::NoFrame);
    // Both fills have to be turned off after setWidget, because QScrollArea::setWidget switches on
    // autoFillBackground for the widget it receives. Moved above that call, the second line would
    // lose its effect.
    settingsScrollArea->viewport()->setAutoFillBackground(false);
    settingsHolder->setAutoFillBackground(false);
    verticalLayout_2->addWidget(settingsScrollArea);

    auto* buttonHolder = new QWidget(holder);
    buttonHolder->setObjectName(QStringLiteral("buttonHolder"));
    auto* horizontalLayout_12 = new QHBoxLayout(buttonHolder);
    horizontalLayout_12->setSpacing(8);
    horizontalLayout_12->setContentsMargins(0, 0, 0, 0);
    countLabel_ = new QLabel(buttonHolder);
    countLabel_->setObjectName(QStringLiteral("countLabel"));
    horizontalLayout_12->addWidget(countLabel_);
    horizontalLayout_12->addStretch();
    cancelButton_ = new QPushButton(tr("Cancel"), buttonHolder);
    cancelButton_->setObjectName(QStringLiteral("cancelButton"));
    cancelButton_->setFlat(true);
    // Without autoDefault, Cancel does not take over as default button when it gets the focus, so
    // Return keeps meaning Rename.
    cancelButton_->setAutoDefault(false);
    horizontalLayout_12->addWidget(cancelButton_);
    renameButton_ = new QPushButton(tr("Rename"), buttonHolder);
    renameButton_->setObjectName(QStringLiteral("renameButton"));
    renameButton_->setFlat(true);
    renameButton_->setDefault(true);
    horizontalLayout_12->addWidget(renameButton_);
    verticalLayout_2->addWidget(buttonHolder);
    verticalLayout->addWidget(holder);

    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(renameButton_, &QPushButton::clicked, this, &BulkRename::onRenameClicked);

    // The manager goes in before the settings: the destination widget passes its settings on to
    // the manager at the moment they are set, and does so only if it already has one.
    fileNamingWidget_->setPresetManager(namingPresets_);
    fileNamingWidget_->setFileNamingSettings(&batch_->fileNamingSettings);
    destinationWidget_->setPresetManager(destinationPresets_);
    // The widget works on the batch's own object, not on a copy, so a choice made in it is in the
    // batch before Rename is clicked.
    destinationWidget_->setDestinationSettings(&batch_->destinationSettings);
    // A rename has nothing to do after it and no folder to ask for later.
    destinationWidget_->setCompletionActionVisible(false);
    destinationWidget_->setPromptVisible(false);
    // The names come from the template; planning them starts the sequences
    // that reset themselves anew.
    batch_->useNamingSettings = true;
    if (!batch_->mediaItems.isEmpty()) {
        // Only an image item can serve as the example. For an empty batch, or one whose first item
        // is of another type, the widgets keep the example they started with.
        if (const auto* first = dynamic_cast<const ImageMediaItem*>(batch_->mediaItems.first().get())) {
            fileNamingWidget_->setExampleMediaItem(*first);
            destinationWidget_->setExampleMediaItem(*first);
        }
    }
    countLabel_->setText(tr("%1 Selected Files").arg(batch_->mediaItems.size()));
    renameButton_->setFocus();

    QSettings settings;
    settings.beginGroup(objectName());
    // With nothing stored yet the byte array is empty and restoreGeometry returns false, so the
    // first run opens at the size hint, still held to the minimum set above.
    if (!restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        resize(sizeHint());
}

BulkRename::~BulkRename()
{
    // Uses the same group and key as the constructor, so the object name must not change while the
    // dialog lives.
    QSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // The batch outlives the dialog.
    fileNamingWidget_->setFileNamingSettings(nullptr);
    // Passing null also reaches the preset manager, which would otherwise be left with the batch's
    // settings after the dialog is gone. The child widgets still exist here, since QWidget deletes
    // them only after this body.
    destinationWidget_->setDestinationSettings(nullptr);
}

void BulkRename::onRenameClicked()
{
    // Naming is checked before the destination, and the first failure returns with the dialog
    // still open, so the user sees one problem at a time and can correct it.
    if (!fileNamingWidget_->validate(QString(), this))
        return;
    if (!destinationWidget_->validate(QString(), this))
        return;
    accept();
}
