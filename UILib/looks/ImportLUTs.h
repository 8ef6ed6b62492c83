#pragma once

#include "CubeLUT.h"

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class LookImportForm;
class PicklistWidget;

// Reviews a batch of ".cube" LUT files before they become presets: parsed
// off the main thread, listed with editable names, a category and the
// colour space the LUTs expect ("As Detected" when they disagree). Files
// larger than 128 MiB are listed as invalid. Copies nothing itself.
class ImportLUTs : public QDialog
{
    Q_OBJECT

public:
    struct LUTLoadResult
    {
        QString title;
        std::shared_ptr<CubeLUT> lut;
        CubeLUT::State state = CubeLUT::NotLoaded;
        int colorSpace = ColorManager::kSRGB;
        int dimensions = 0;
        int size = 0;
    };

    static constexpr qint64 kMaxFileBytes = 128LL << 20;
    static constexpr int kAsDetected = 9999;

    ImportLUTs(const QStringList& categories, const QStringList& files, QWidget* parent = nullptr);
    ~ImportLUTs() override;

    static LUTLoadResult loadFile(const QString& path);

    bool isLoading() const { return computeId_ != -1; }
    QString chosenCategory() const;
    QStringList names() const;
    QStringList titles() const { return titles_; }
    QList<std::shared_ptr<CubeLUT>> luts() const { return luts_; }
    const QList<CubeLUT::State>& states() const { return states_; }
    // The chosen colour space once per file, or the detected ones.
    QList<int> colorSpaces() const;
    const QList<int>& dimensions() const { return dimensions_; }
    const QList<int>& sizes() const { return sizes_; }
    int interpolationMethod() const;
    LookImportForm* form() const { return form_; }
    PicklistWidget* colorSpacePicklist() const { return colorSpacePicklist_; }

private slots:
    void loadFiles();
    void onImportClicked();

private:
    void chooseColorSpace();

    LookImportForm* form_;
    PicklistWidget* colorSpacePicklist_ = nullptr;
    PicklistWidget* interpolationMethodPicklist_ = nullptr;
    QStringList categories_;
    QStringList files_;
    QStringList titles_;
    QList<std::shared_ptr<CubeLUT>> luts_;
    QList<CubeLUT::State> states_;
    QList<int> colorSpaces_;
    QList<int> dimensions_;
    QList<int> sizes_;
    int computeId_ = -1;
};
