#pragma once

#include "QtfRecords.h"
#include "RenderAndSaveToDiskDelegate.h"

#include <QDialog>
#include <QList>
#include <QStringList>
#include <QTemporaryDir>

#include <atomic>
#include <memory>

class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QThread;

namespace amplon {

class QtFlickr;
class TokenStore;

// Sends the enlarged images to the photo-sharing service: the user signs in
// through the service's web page, picks privacy, a photoset, a size and
// tags, and presses Upload. Each image is rendered on a worker and saved to
// a private temporary folder; its upload starts as soon as it is saved, one
// at a time, and the uploaded photos then go to the photoset and the
// product's group. Without the service's key and secret in the environment
// the dialog says so and Upload stays off.
//
// The sign-in token is kept in the desktop's secure credential store, or
// without one in a file only the user may read (TokenStore), never in the
// settings; a token written in clear by an earlier version moves from the
// settings into the store.
class ToFlickrDialog : public QDialog, public RenderAndSaveToDiskDelegate
{
    Q_OBJECT

public:
    ToFlickrDialog(QWidget* parent, QList<int> images);
    ~ToFlickrDialog() override;

    // Render-and-save operations, called on the render's worker.
    bool BeginBatch(QStringList const& paths) override;
    void BeginImage(int index, QString const& path, FilterParameters const& settings) override;
    void EndBatch(QString const& errors) override;
    std::shared_ptr<BFImageBuffer> LoadInputImage(QString& errors, PixelOrganization& organization, IntRect& layer,
                                                  IntRect& document, IntRect& selection) override;
    void FinishImage(std::shared_ptr<BFImageBuffer> rendered, int result, QString& errors) override;
    bool AbortRequested() override;
    void UpdateProgress(double fraction) override;
    int LongestSideLimit() override;
    // An upload's image is written whole: a host's grey or CMYK pixels
    // become RGB on the way, and it is small (the longest side is limited).
    std::shared_ptr<OutputRowSink> StreamedOutput(Vector2<int>) override { return nullptr; }
    QString OutputPath(QString const& inputPath) override;

    QtFlickr* client() const { return flickr; }
    // The host's images this dialog uploads.
    QList<int> const& imagesToUpload() const { return images; }
    // The collected error lines of the run.
    QString const& errors() const { return uploadErrors; }

protected:
    void closeEvent(QCloseEvent* event) override;

private slots:
    void requestFinished(int reqId, amplon::QtfResponse data, amplon::QtfError err, void* userData);
    void addToGroupDone();
    void getGroupListDone(amplon::QtfError& err, amplon::QtfResponse& data);
    void getPhotoSetListDone(amplon::QtfError& err, amplon::QtfResponse& data);
    void RequestGroupList();
    void Authenticate();
    void ChangeUser();
    void ProcessAndUpload();
    void cancelUpload();
    void uploadUpdateSlot(int percent);
    void launchGroupPage(QString const& link);
    void AddToOurGroup();
    void linkClicked(QString const& link);

private:
    void buildForm();
    void readOptions();
    void writeOptions() const;
    void frobReceived(QtfError const& err, QtfResponse const& data);
    void tokenReceived(QtfError const& err, QtfResponse const& data);
    void storedTokenFound(QString const& token);
    void tokenChecked(QtfError const& err, QtfResponse const& data);
    void uploadDone(QtfError const& err, QtfResponse const& data);
    void photosetCreated(QtfError const& err, QtfResponse const& data);
    void addedToPhotoset();
    void addedToGroup();
    void imageSaved(QString const& input, QString const& path, bool saved);
    // The current image did not load: its upload fails, as a failed save's.
    void settleUnloaded();
    void uploadNext();
    // One image's upload is over, sent or not: the next one goes, and after
    // the last one the photos are organized.
    void countUpload();
    void organizePhoto(QString const& photoId);
    void finishUpload();
    void finishWhenOrganized();
    void showProgress(double fraction);
    // A sign-in that failed: its box (blanks before the service's answer), then closed.
    void failSignIn(QString const& what, int blanks, QtfError const& err);
    QUrl webPage(QString const& path) const;
    void stopWorker();

    QtFlickr* flickr = nullptr;
    TokenStore* tokenStore = nullptr;
    QGridLayout* grid = nullptr;
    QLabel* userLabel = nullptr;
    QComboBox* photosetBox = nullptr;
    QLineEdit* tagsEdit = nullptr;
    QCheckBox* autoTagBox = nullptr;
    QCheckBox* publicBox = nullptr;
    QCheckBox* friendsBox = nullptr;
    QCheckBox* familyBox = nullptr;
    QCheckBox* groupBox = nullptr;
    QPushButton* uploadButton = nullptr;
    QPushButton* cancelButton = nullptr;
    QLabel* progressLabel = nullptr;
    QProgressBar* progressBar = nullptr;
    QLabel* notSetUpLabel = nullptr;
    QLabel* joinGroupLabel = nullptr;
    QLabel* poolLinkLabel = nullptr;
    QLabel* doneLinkLabel = nullptr;
    QComboBox* sizeBox = nullptr;

    int renderedCount = 0;
    int uploadedCount = 0;
    int imageTotal = 0;
    int checkTokenRequest = 0;
    int frobRequest = -2;
    int tokenRequest = -2;
    int uploadRequest = 0;
    int photosetCreateRequest = 0;
    int groupAddRequest = 0;
    int photosetAddRequest = 0;
    // A photoset request sent and not answered yet; the upload is over.
    bool photosetRequestOpen = false;
    bool finished = false;
    int photosetListRequest = 0;
    int groupListRequest = 0;
    QString photosetId;
    QList<QtfUploadItem> uploadQueue;
    QString currentUploadPath;
    QStringList photosetQueue;
    QStringList groupQueue;
    std::atomic<bool> cancelled{false};
    QString uploadErrors;
    QString groupId;
    bool waitingForGroupJoin = false;
    QString autoTag;
    QList<int> images;
    bool renderingDone = true;
    // What the worker reads of the form, taken when the run starts.
    int longestSide = 640;
    std::unique_ptr<QTemporaryDir> folder;
    std::unique_ptr<QThread> worker;
};

} // namespace amplon
