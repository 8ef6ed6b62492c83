#pragma once

#include <QDialog>
#include <QList>
#include <QStringList>

#include <memory>

class DngCameraProfile;
class LookImportForm;

// Reviews a batch of camera profile files before they become presets: each
// file is parsed off the main thread and listed with a proposed name the
// user may edit, and a category is chosen. Files are untrusted: larger than
// 16 MiB or damaged, they are listed as invalid. Copies nothing itself.
class ImportDCPs : public QDialog
{
    Q_OBJECT

public:
    struct DCPLoadResult
    {
        QString name;
        std::shared_ptr<DngCameraProfile> profile;
        bool valid = false;
        QString cameraModel;
    };

    static constexpr qint64 kMaxFileBytes = 16LL << 20;

    ImportDCPs(const QStringList& categories, const QStringList& files, QWidget* parent = nullptr);
    ~ImportDCPs() override;

    // One file's parse; any thread.
    static DCPLoadResult loadFile(const QString& path);

    bool isLoading() const { return computeId_ != -1; }
    QString chosenCategory() const;
    QStringList names() const;
    QStringList profileNames() const { return profileNames_; }
    QStringList cameraModels() const { return cameraModels_; }
    QList<std::shared_ptr<DngCameraProfile>> profiles() const { return profiles_; }
    const QList<bool>& validFlags() const { return validFlags_; }
    LookImportForm* form() const { return form_; }

private slots:
    void loadFiles();
    void onImportClicked();

private:
    LookImportForm* form_;
    QStringList categories_;
    QStringList files_;
    QStringList profileNames_;
    QList<std::shared_ptr<DngCameraProfile>> profiles_;
    QList<bool> validFlags_;
    QStringList cameraModels_;
    int computeId_ = -1;
};
