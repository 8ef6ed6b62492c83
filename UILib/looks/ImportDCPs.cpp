/*
 * Parses a batch of camera profile files in the background and lets the user name them and choose
 * a category before accepting. The constructor builds the shared form and then starts the load,
 * whose results fill the dialog's lists in turn; computeId_ holds the running load's id, or -1
 * when none runs. The form checks the input before Import closes the dialog.
 */
#include "ImportDCPs.h"

#include "BackgroundComputation.h"
#include "BusyWidget.h"
#include "DcpFile.h"
#include "DngCameraProfile.h"
#include "LookImportForm.h"

#include <QFile>
#include <QPushButton>

#include <vector>

ImportDCPs::ImportDCPs(const QStringList& categories, const QStringList& files, QWidget* parent)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
    , categories_(categories)
    , files_(files)
{
    setObjectName(QStringLiteral("ImportDCPs"));
    setWindowTitle(tr("Import DCPs"));
    resize(500, 350);
    setMinimumSize(500, 350);
    form_ = new LookImportForm(this, objectName(), QStringLiteral("DCPTable"), categories_, tr("My Camera Profiles"));
    connect(form_->importButton, &QPushButton::clicked, this, &ImportDCPs::onImportClicked);
    form_->restoreGeometry();
    loadFiles();
}

ImportDCPs::~ImportDCPs()
{
    // The load's callbacks capture this, so a load still running is cancelled before the members
    // they fill are destroyed.
    if (computeId_ != -1)
        BackgroundComputation::cancel(computeId_);
    computeId_ = -1;
    form_->saveGeometry();
}

ImportDCPs::DCPLoadResult ImportDCPs::loadFile(const QString& path)
{
    DCPLoadResult result;
    result.profile = std::make_shared<DngCameraProfile>();
    QFile file(path);
    // Read whole, so the size is checked first: a huge file is not a profile.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileBytes)
        return result;
    // One byte past the limit is asked for, so a file that grew after the size check gives
    // 16777217 bytes and is refused below.
    const QByteArray bytes = file.read(kMaxFileBytes + 1);
    if (bytes.size() > kMaxFileBytes)
        return result;
    const std::vector<uint8_t> data(bytes.begin(), bytes.end());
    if (!DcpFile::parse(data, *result.profile))
        return result;
    result.valid = true;
    result.name = QString::fromStdString(result.profile->name);
    result.cameraModel = QString::fromStdString(result.profile->uniqueCameraModel);
    return result;
}

void ImportDCPs::loadFiles()
{
    computeId_ = form_->loadFiles<DCPLoadResult>(
        QStringLiteral("ImportDCPs::loadFiles"), files_, &ImportDCPs::loadFile,
        [this](const DCPLoadResult& result) {
            // Failed files are appended too, so one index means the same file in all four lists.
            profileNames_.append(result.name);
            profiles_.append(result.profile);
            cameraModels_.append(result.cameraModel);
            validFlags_.append(result.valid);
            return result.valid;
        },
        [this] { computeId_ = -1; });
}

void ImportDCPs::onImportClicked()
{
    if (form_->validateInput())
        accept();
}

QString ImportDCPs::chosenCategory() const
{
    return form_->chosenCategory();
}

QStringList ImportDCPs::names() const
{
    return form_->names();
}
