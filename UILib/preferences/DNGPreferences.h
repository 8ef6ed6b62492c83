#pragma once

#include "DNGConverter.h"
#include "PreferencesPane.h"

class PicklistWidget;
class QCheckBox;
class QFileSystemWatcher;
class QLabel;
class QLineEdit;

// The "DNG" page: where the DNG converter is and its four options. Every
// change goes at once into the converter, which keeps the values; while the
// converter is missing the page says so and watches the nearest existing
// folder of its location for an installation.
class DNGPreferences : public PreferencesPane
{
    Q_OBJECT

public:
    explicit DNGPreferences(DNGConverter* converter, QWidget* parent = nullptr);

    QLineEdit* converterLineEdit() const { return converterLineEdit_; }
    QLabel* notFoundLabel() const { return notFoundLabel_; }
    QCheckBox* embedOriginalCheckBox() const { return embedOriginal_; }
    QCheckBox* lossyCompressionCheckBox() const { return lossyCompression_; }
    QCheckBox* fastLoadDataCheckBox() const { return fastLoadData_; }
    PicklistWidget* jpegPreviewPicklist() const { return jpegPreview_; }
    // The folders watched now (none while found or hidden).
    QStringList watchedFolders() const;

public slots:
    void onPathChanged(const QString& path, bool installationFound);
    void onJPEGOptionChanged(DNGConverter::JPEGOption jpegOption);
    void onWatcherDirectoryChanged();
    void locateConverter();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void updateWatcher();

    DNGConverter* converter_;
    QString path_;
    bool installationFound_ = false;
    bool visible_ = false;
    QFileSystemWatcher* watcher_ = nullptr;
    QLineEdit* converterLineEdit_;
    QLabel* notFoundLabel_;
    QCheckBox* embedOriginal_;
    QCheckBox* lossyCompression_;
    QCheckBox* fastLoadData_;
    PicklistWidget* jpegPreview_;
};
