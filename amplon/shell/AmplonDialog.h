#pragma once

#include "FilterWindow.h"
#include "SaveOptions.h"
#include "SizeChoice.h"

class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace amplon {

// The enlargement dialog: the images of the run, the output size in pixels
// or percent with a linked aspect, how results are saved (beside the
// original under a suffix, or over it once confirmed; JPEG quality), and
// OK / Cancel. The choices apply to every image.
class AmplonDialog : public FilterWindow
{
    Q_OBJECT

public:
    explicit AmplonDialog(QWidget* parent = nullptr);

    SizeChoice sizeChoice() const;
    SaveOptions saveOptions() const;

    QListWidget* imageList;
    QComboBox* unitBox;
    QDoubleSpinBox* widthBox;
    QDoubleSpinBox* heightBox;
    QCheckBox* linkBox;
    QLabel* resultLabel;
    QRadioButton* suffixButton;
    QLineEdit* suffixEdit;
    QRadioButton* replaceButton;
    QSpinBox* qualityBox;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    void onOK() override;
    void filesAdded(QList<int> ids) override;
    void updateImagesFromHost() override;

private:
    void makeCurrent(int row);
    void unitChanged();
    void showUnit();
    void widthEdited();
    void heightEdited();
    void sideEdited(bool width);
    void showResult();
    Vector2<int> currentSize() const;

    bool widthLeads = true;
    bool renderRunning = false;
    bool updating = false;
    SizeChoice::Unit shownUnit = SizeChoice::Percent;
};

} // namespace amplon
