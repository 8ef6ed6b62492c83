/*
 * Passes the naming settings, the sample item and the visibility flag on to one embedded
 * FileNamingWidget, which fills the form without margins and, as its Qt child, is deleted with it.
 */
#include "FileNamingConfigurator.h"

#include "FileNamingWidget.h"

#include <QVBoxLayout>

FileNamingConfigurator::FileNamingConfigurator(QWidget* parent) : QWidget(parent), naming_(new FileNamingWidget(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(naming_);
}

void FileNamingConfigurator::setFileNamingSettings(FileNamingSettings* settings)
{
    naming_->setFileNamingSettings(settings);
}

void FileNamingConfigurator::setSampleItem(const ImageMediaItem& item)
{
    naming_->setExampleMediaItem(item);
}

void FileNamingConfigurator::setInformationVisible(bool visible)
{
    naming_->setConflictOptionsVisible(visible);
}
