/*
 * Mirrors the subfolder rules of a DestinationSettings as a column of rows. Clicks only ask the
 * settings to append or remove a rule; the rows change when the settings' signals arrive. A row's
 * position in rows_ is its level and must match the rule's index in the settings, since the trash
 * buttons send that number back.
 */
#include "SubdirectoryWidget.h"

#include "DestinationSettings.h"
#include "FileNamingConfigurator.h"
#include "FileNamingSettings.h"
#include "IconToolButton.h"
#include "ImageMediaItem.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

SubdirectoryWidget::SubdirectoryWidget(QWidget* parent)
    : QWidget(parent), sample_(std::make_unique<ImageMediaItem>(*FileNamingSettings::exampleMediaItem()))
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("SubdirectoryWidget"));
    resize(200, 100);
    auto* outer = new QHBoxLayout(this);
    outer->setObjectName(QStringLiteral("horizontalLayout"));
    outer->setSpacing(0);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("SubdirectoryWidget", true);
    auto* column = new QVBoxLayout(holder);
    column->setObjectName(QStringLiteral("verticalLayout"));
    column->setSpacing(4);
    column->setContentsMargins(0, 0, 0, 0);
    auto* subdirectories = new QWidget(holder);
    subdirectories->setObjectName(QStringLiteral("subdirectories"));
    // Holds nothing but rows; the add button and the stretch sit in other layouts, so
    // rows_->count() is the number of levels shown.
    rows_ = new QVBoxLayout(subdirectories);
    rows_->setObjectName(QStringLiteral("subdirectoriesLayout"));
    rows_->setSpacing(4);
    rows_->setContentsMargins(0, 0, 0, 0);
    column->addWidget(subdirectories);
    auto* controls = new QWidget(holder);
    controls->setObjectName(QStringLiteral("controls"));
    auto* controlsLayout = new QHBoxLayout(controls);
    controlsLayout->setObjectName(QStringLiteral("horizontalLayout_2"));
    controlsLayout->setSpacing(0);
    controlsLayout->setContentsMargins(0, 0, 0, 0);
    addButton_ = new QToolButton(controls);
    addButton_->setObjectName(QStringLiteral("addSubdirectoryButton"));
    addButton_->setAutoRaise(true);
    addButton_->setProperty("Link", true);
    controlsLayout->addWidget(addButton_);
    controlsLayout->addSpacerItem(new QSpacerItem(87, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    column->addWidget(controls);
    column->addSpacerItem(new QSpacerItem(1, 0, QSizePolicy::Minimum, QSizePolicy::Expanding));
    outer->addWidget(holder);
    addButton_->setToolTip(tr("Generate a subfolder based on the file's metadata"));
    addButton_->setText(tr("Add Subfolder..."));
    connect(addButton_, &QToolButton::clicked, this, &SubdirectoryWidget::onAddSubdirectoryClicked);
}

// Defined here because the unique_ptr needs the full ImageMediaItem to delete it, and the header
// only declares that class.
SubdirectoryWidget::~SubdirectoryWidget() = default;

void SubdirectoryWidget::removeRows()
{
    // Deleting a layout item does not delete its widget, so both go; the row takes its
    // configurator and button with it.
    while (QLayoutItem* item = rows_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
}

void SubdirectoryWidget::setDestinationSettings(DestinationSettings* settings)
{
    // The old settings must still exist at this point. Cutting the connections and clearing the
    // rows also lets the same settings be set again without doubled signals or rows.
    if (settings_) {
        disconnect(settings_, nullptr, this, nullptr);
        removeRows();
    }
    settings_ = settings;
    if (!settings_)
        return;
    onReset();
    connect(settings_, &DestinationSettings::subdirectoryAppended, this, &SubdirectoryWidget::onSubdirectoryAppended);
    connect(settings_, &DestinationSettings::subdirectoryRemoved, this, &SubdirectoryWidget::onSubdirectoryRemoved);
    connect(settings_, &DestinationSettings::reset, this, &SubdirectoryWidget::onReset);
    connect(settings_, &DestinationSettings::aboutToBeReset, this, &SubdirectoryWidget::onAboutToBeReset);
}

void SubdirectoryWidget::addRow(FileNamingSettings* naming)
{
    if (!naming)
        return;
    // The count before adding is the new row's level: the third row gets index 2 and an indent of
    // 24 pixels.
    const int index = rows_->count();
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(12 * index, 0, 0, 0);
    layout->setSpacing(4);
    auto* configurator = new FileNamingConfigurator(row);
    configurator->setInformationVisible(false);
    configurator->setFileNamingSettings(naming);
    configurator->setExampleMediaItem(*sample_);
    QToolButton* trash =
        makeIconToolButton(row, QString(), QStringLiteral("trash-icon"), tr("Remove this subdirectory"));
    trash->setProperty("index", index);
    connect(trash, &QToolButton::clicked, this, &SubdirectoryWidget::onTrashClicked);
    layout->addWidget(configurator, 1);
    layout->addWidget(trash);
    layout->addStretch();
    rows_->addWidget(row);
}

void SubdirectoryWidget::onSubdirectoryAppended()
{
    if (settings_ && !settings_->subdirectories().isEmpty())
        addRow(settings_->subdirectories().last());
}

void SubdirectoryWidget::onSubdirectoryRemoved(int index)
{
    if (QLayoutItem* item = rows_->takeAt(index)) {
        delete item->widget();
        delete item;
    }
    // The rows below move up a level, so indent and stored index follow. After removing index 1 of
    // four, the old rows 2 and 3 become 1 and 2, with indents of 12 and 24.
    for (int i = index; i < rows_->count(); ++i) {
        QWidget* row = rows_->itemAt(i)->widget();
        if (!row)
            continue;
        row->layout()->setContentsMargins(12 * i, 0, 0, 0);
        if (auto* trash = row->findChild<QToolButton*>(QString(), Qt::FindDirectChildrenOnly))
            trash->setProperty("index", i);
    }
}

// Rows go before the settings reset, because onReset() only appends and their configurators point
// to rules of the old list.
void SubdirectoryWidget::onAboutToBeReset()
{
    removeRows();
}

void SubdirectoryWidget::onReset()
{
    if (!settings_)
        return;
    for (FileNamingSettings* naming : settings_->subdirectories())
        addRow(naming);
}

void SubdirectoryWidget::onAddSubdirectoryClicked()
{
    if (settings_)
        settings_->appendSubdirectory();
}

void SubdirectoryWidget::onTrashClicked()
{
    // One slot serves all rows, so the sender's index property says which level to remove.
    auto* trash = qobject_cast<QToolButton*>(sender());
    if (trash && settings_)
        settings_->removeSubdirectory(trash->property("index").toInt());
}

void SubdirectoryWidget::setSampleItem(const ImageMediaItem& item)
{
    // Copied before the old sample is released, so passing sampleItem() itself works. Rows added
    // later take the new sample in addRow().
    sample_ = std::make_unique<ImageMediaItem>(item);
    for (int i = 0; i < rows_->count(); ++i)
        if (QWidget* row = rows_->itemAt(i)->widget())
            if (auto* configurator = row->findChild<FileNamingConfigurator*>())
                configurator->setExampleMediaItem(*sample_);
}
