#pragma once

#include <QDialog>

class PicklistWidget;
class PresetManager;
class PresetWidget;
class QPushButton;
class QWidget;

// The details of one LUT preset: name, category and description, and the
// colour space its table is read in. The interpolation is kept as given
// (its row is never shown). Holds no preset: the caller fills it, runs it
// and reads the five values after Accepted. Its geometry is kept per role
// ("EditLUTDialog-<name>").
class EditLUTDialog : public QDialog
{
    Q_OBJECT

public:
    EditLUTDialog(const QString& name, QWidget* parent = nullptr);
    ~EditLUTDialog() override;

    void setPresetManager(PresetManager* manager, bool categoryRequired);
    void setDefaultNewCategory(const QString& category);
    // A code no item carries leaves that choice as it is.
    void setPresetDetails(const QString& name, const QString& category, const QString& description, int colorSpace,
                          int interpolationMethod);

    // Name and category trimmed; the description as typed.
    QString presetName() const;
    QString presetCategory() const;
    QString presetDescription() const;
    // 1000 sRGB, 1002 Adobe RGB (1998), 1003 ProPhoto RGB.
    int colorSpace() const;
    // 1 tetrahedral, 0 trilinear.
    int interpolationMethod() const;

    PresetWidget* presetWidget() const { return presetWidget_; }

private slots:
    void onOk();

private:
    void warn(const QString& title, const QString& text);

    QString name_;
    bool categoryRequired_ = true;
    PresetWidget* presetWidget_;
    PicklistWidget* colorSpacePicklist_;
    PicklistWidget* interpolationMethodPicklist_;
    QWidget* interpolationMethodHolder_;
    QPushButton* cancelButton_;
    QPushButton* okButton_;
};
