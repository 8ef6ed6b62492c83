#pragma once

#include <QDate>
#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;
class QWidget;
class UpdateBanner;

// Asks the update service whether a newer version exists. The automatic
// updater checks at most every few days and announces news on the update
// banner; the manual one (Help > "Check for Updates") checks at once and
// always shows its dialog. The service decides what to offer; the program
// only holds back versions the user chose to skip. With no service host
// set, nothing is ever sent.
class BFUpdater : public QObject
{
    Q_OBJECT

public:
    // What the automatic check needs to know of the run.
    struct RunState
    {
        bool safeMode = false;
        // The host replays an action or works on a smart layer.
        bool hostBusy = false;
    };

    BFUpdater(UpdateBanner* banner, bool manual);
    ~BFUpdater() override;

    // False when no service host is set: the menu leaves its item out.
    static bool isConfigured();
    QString url() const { return url_; }
    // Checks in a second when due, else deletes itself later.
    void scheduleCheck(const RunState& run);
    // The dialog's parent; the application's active window when unset.
    void setDialogParent(QWidget* parent) { dialogParent_ = parent; }
    // Tests give their own day.
    void setToday(std::function<QDate()> today) { today_ = std::move(today); }

    // The rich text of the dialog for the last answer, with the number of
    // offers shown: what showUpdateDialog presents.
    QString dialogText(int* shown);

public slots:
    void GetUpdateDetails();
    void finished(QNetworkReply* reply);
    void processResponse(QString& text);
    void skip();
    void showUpdateDialog();

private:
    void evaluateResponse();
    void setNextCheck(int days);
    // Only a manual check tells the user it failed.
    void reportFailure(const QString& message);
    QDate today() const;

    QString os_;
    int productLine_;
    QString version_;
    QString host_;
    QString url_;
    std::shared_ptr<QNetworkAccessManager> network_;
    // The window may close while an answer is still on its way.
    QPointer<UpdateBanner> banner_;
    bool manual_;
    QString offeredMajorVersion_;
    QString offeredMinorVersion_;
    QJsonObject reply_;
    QWidget* dialogParent_ = nullptr;
    std::function<QDate()> today_;
};
