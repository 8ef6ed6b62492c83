#pragma once

#include <QWidget>

class FileNamingSettings;
class FileNamingWidget;
class ImageMediaItem;

// One naming rule to configure: this form holds the naming editor and can
// hide its information line; the full configurator comes with the export
// interface.
class FileNamingConfigurator : public QWidget
{
    Q_OBJECT

public:
    explicit FileNamingConfigurator(QWidget* parent = nullptr);

    void setFileNamingSettings(FileNamingSettings* settings);
    void setSampleItem(const ImageMediaItem& item);
    void setInformationVisible(bool visible);
    FileNamingWidget* namingWidget() const { return naming_; }

private:
    FileNamingWidget* naming_;
};
