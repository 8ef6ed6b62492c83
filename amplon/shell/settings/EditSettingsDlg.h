#pragma once

#include <QDialog>
#include <QStringList>

#include "FilterParameters.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTextEdit;

namespace amplon {

// "Settings Properties": a setting's name, its category (none, an existing
// one or a new one), its description and, when asked for, the auto-rotate
// option. It only collects the texts; the caller does the file work.
class EditSettingsDlg : public QDialog
{
    Q_OBJECT

public:
    EditSettingsDlg(QWidget* parent, QString const& name, QString const& category, QStringList const& categories,
                    QString const& description, bool showCategory, bool showAutoRotate);

    QString name() const;
    QString category() const;
    // Trimmed at both ends.
    QString description() const;
    void setAutoRotateFromParameters(FilterParameters const& parameters, bool force);
    void storeAutoRotateInParameters(FilterParameters& parameters) const;

    QLineEdit* nameEdit;
    QGroupBox* categoryBox;
    QRadioButton* noneButton;
    QRadioButton* existingButton;
    QRadioButton* newButton;
    QComboBox* existingCombo;
    QLineEdit* newCategoryEdit;
    QTextEdit* descriptionEdit;
    QCheckBox* autoRotateBox = nullptr;
    QPushButton* okButton;
    QPushButton* cancelButton;

public slots:
    // Closes with acceptance only when the name is not empty.
    void accept() override;
};

} // namespace amplon
