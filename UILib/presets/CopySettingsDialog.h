#pragma once

#include "SelectAdjustmentsSettings.h"

#include <QDialog>

class MediaParams;
class QLabel;
class QPushButton;
class QScrollArea;
class SelectSettingsWidget;

// "Copy Settings": the current image's edit reduced to the adjustments the
// user picks. Remembers its geometry and the last all-layers choice in the
// default settings, group "CopySettingsDialog".
class CopySettingsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit CopySettingsDialog(QWidget* parent = nullptr, Qt::WindowFlags flags = Qt::WindowFlags());
    ~CopySettingsDialog() override;

    void setMediaParams(const MediaParams& params, int fileType);
    MediaParams selectedMediaParams() const;
    SelectSettingsWidget* selectSettingsWidget() const { return widget_; }

public slots:
    void accept() override;
    void defaults();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void restoreState();
    void saveState();
    // The scroll area takes the columns' width: it only ever scrolls down.
    void fitScrollAreaToColumns();

    SelectAdjustmentsSettings defaultSelection_;
    SelectSettingsWidget* widget_;
    QLabel* summaryLabel_;
    QScrollArea* scroll_;
};
