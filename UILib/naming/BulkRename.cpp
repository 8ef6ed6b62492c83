#include "BulkRename.h"

#include "DestinationWidget.h"
#include "DialogForm.h"
#include "FileBatch.h"
#include "FileNamingWidget.h"
#include "ImageMediaItem.h"
#include "LvPushButton.h"
#include "NativeSettings.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QSettings>
#include <QVBoxLayout>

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
    verticalLayout_2->addWidget(makeSectionLabel(tr("Rename Multiple Files"), QStringLiteral("label"), holder));

    auto* settingsScrollArea = new QScrollArea(holder);
    settingsScrollArea->setObjectName(QStringLiteral("settingsScrollArea"));
    settingsScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    settingsScrollArea->setWidgetResizable(true);
    auto* settingsHolder = new QWidget;
    settingsHolder->setObjectName(QStringLiteral("settingsHolder"));
    auto* verticalLayout_3 = new QVBoxLayout(settingsHolder);
    verticalLayout_3->setSpacing(8);
    const QMargins margins = verticalLayout_3->contentsMargins();
    verticalLayout_3->setContentsMargins(20, margins.top(), 40, 20);
    verticalLayout_3->addWidget(makeSectionLabel(tr("File Naming"), QStringLiteral("label_2"), settingsHolder));
    fileNamingWidget_ = new FileNamingWidget(settingsHolder);
    fileNamingWidget_->setObjectName(QStringLiteral("fileNamingWidget"));
    verticalLayout_3->addWidget(fileNamingWidget_);
    verticalLayout_3->addSpacing(16);
    verticalLayout_3->addWidget(makeSectionLabel(tr("Destination"), QStringLiteral("label_3"), settingsHolder));
    destinationWidget_ = new DestinationWidget(settingsHolder);
    destinationWidget_->setObjectName(QStringLiteral("destinationWidget"));
    verticalLayout_3->addWidget(destinationWidget_);
    verticalLayout_3->addStretch(1);
    settingsScrollArea->setWidget(settingsHolder);
    // The sections sit on the dialog's own background.
    settingsScrollArea->setFrameShape(QFrame::NoFrame);
    settingsScrollArea->viewport()->setAutoFillBackground(false);
    settingsHolder->setAutoFillBackground(false);
    verticalLayout_2->addWidget(settingsScrollArea);

    const DialogButtonRow buttons = makeDialogButtonRow(holder, QStringLiteral("countLabel"), tr("Cancel"),
                                                        tr("Rename"), QStringLiteral("renameButton"));
    countLabel_ = buttons.label;
    cancelButton_ = buttons.cancelButton;
    renameButton_ = buttons.acceptButton;
    verticalLayout_2->addWidget(buttons.holder);
    verticalLayout->addWidget(holder);

    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(renameButton_, &QPushButton::clicked, this, &BulkRename::onRenameClicked);

    fileNamingWidget_->setPresetManager(namingPresets_);
    fileNamingWidget_->setFileNamingSettings(&batch_->fileNamingSettings);
    destinationWidget_->setPresetManager(destinationPresets_);
    destinationWidget_->setDestinationSettings(&batch_->destinationSettings);
    // A rename has nothing to do after it and no folder to ask for later.
    destinationWidget_->setCompletionActionVisible(false);
    destinationWidget_->setPromptVisible(false);
    // The names come from the template; planning them starts the sequences
    // that reset themselves anew.
    batch_->useNamingSettings = true;
    if (!batch_->mediaItems.isEmpty()) {
        if (const auto* first = dynamic_cast<const ImageMediaItem*>(batch_->mediaItems.first().get())) {
            fileNamingWidget_->setExampleMediaItem(*first);
            destinationWidget_->setExampleMediaItem(*first);
        }
    }
    countLabel_->setText(tr("%1 Selected Files").arg(batch_->mediaItems.size()));
    renameButton_->setFocus();

    QSettings settings;
    settings.beginGroup(objectName());
    if (!restoreGeometry(settings.value(QStringLiteral("geometry")).toByteArray()))
        resize(sizeHint());
}

BulkRename::~BulkRename()
{
    NativeSettings settings;
    settings.beginGroup(objectName());
    settings.setValue(QStringLiteral("geometry"), saveGeometry());
    // The batch outlives the dialog.
    fileNamingWidget_->setFileNamingSettings(nullptr);
    destinationWidget_->setDestinationSettings(nullptr);
}

void BulkRename::onRenameClicked()
{
    if (!fileNamingWidget_->validate(QString(), this))
        return;
    if (!destinationWidget_->validate(QString(), this))
        return;
    accept();
}
