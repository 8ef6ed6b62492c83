#pragma once

#include <QDialog>

#include "SettingsImportRun.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSettings;
class QSlider;
class QVBoxLayout;

namespace amplon {

class ColorControl;
class IntSpinBox;

// The program's preferences: memory against speed, progressive preview,
// how transparency is drawn, output in a new layer, network use. Kept in
// the application's settings; a subclass adds its own inside the group
// "FilterDialog". It also brings over the custom settings the previous
// version saved, on the pool, the report shown when it is done.
class PreferencesDialog : public QDialog
{
    Q_OBJECT

public:
    explicit PreferencesDialog(QWidget* parent);
    ~PreferencesDialog() override;

    // Stored values out of their ranges are held in them.
    void LoadSettings();
    void SaveSettings();
    // The settings column, for the controls of a subclass.
    QVBoxLayout* settingsLayout() const { return settingsColumn; }

    // Copies the previous version's settings of folderName into the user's
    // settings folder on the calling thread, each file whole, never over a
    // setting already there; what could not be brought over is named in
    // the report (rich text, appended). True when a setting was added.
    bool importPreviousSettings(QString const& folderName, QString& report);
    // An import started by doUpdate has not ended yet.
    bool importRunning() const { return importRun != nullptr; }

    QCheckBox* progressivePreviewBox;
    QCheckBox* newLayerBox;
    QCheckBox* networkBox;
    QSlider* speedSlider;
    IntSpinBox* checkerSizeBox;
    ColorControl* checkerColour1;
    ColorControl* checkerColour2;
    ColorControl* matteColour;
    // How images with transparency are drawn: style 0 a checkerboard of
    // two colours and a square size, 1 to 3 a black, grey or white matte,
    // 4 a matte of the custom colour.
    QComboBox* styleBox;
    QLabel* importStatusLabel;
    QGroupBox* checkerboardGroup;
    QGroupBox* matteGroup;
    QGroupBox* transparencyGroup;
    QPushButton* resetCheckerboardButton;
    QPushButton* importButton;
    QPushButton* okButton;
    QPushButton* cancelButton;

signals:
    void newUserSettingsAdded();
    // A colour for the control of that key (1 and 2 the checkerboard's, 3
    // the matte's), as colour text.
    void setBackgroundColor(int key, QVariant colour);
    // The import started by doUpdate has ended, its report shown; also
    // when it could not start.
    void importFinished();

public slots:
    // Imports every settings folder of the filter off the GUI thread; once
    // it is done it is marked done when it could do its part, and its
    // report is shown. A second call while one runs does nothing.
    void doUpdate();
    void OnOk();
    // Each style's 16 x 16 icon in the style box, from the colours shown.
    void FillBackgroundStyleImages();
    // The icons, and the checkerboard's or the matte's group for the style.
    void UpdateUI();
    // The factory checkerboard, shown; stored only by OK.
    void ResetCheckerboardToDefaults();

protected:
    virtual void SaveExtraSettings(QSettings&) {}
    virtual void LoadExtraSettings(QSettings&) {}

private:
    QGroupBox* buildPerformance();
    QGroupBox* buildTransparency();
    QGroupBox* buildMiscellaneous();

    QVBoxLayout* settingsColumn;
    SettingsImportRun* importRun = nullptr;
};

} // namespace amplon
