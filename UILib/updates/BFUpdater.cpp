/*
 * Builds the service's URL from settings, asks it over the network and turns the JSON answer into
 * a banner or a dialog. scheduleCheck decides whether an automatic check is due and starts
 * GetUpdateDetails; the answer then passes through finished, processResponse and evaluateResponse.
 * An automatic check with news stops at the banner, whose signal opens the dialog, while a manual
 * one goes straight to it. An empty url_ stands for no usable service and ends a check early.
 * dialogText must run before skip, because it records the offered versions that skip stores.
 */
#include "BFUpdater.h"

#include "Analytics.h"
#include "BFDebugUtil.h"
#include "LogToConsole.h"
#include "LvMessageBox.h"
#include "LvPushButton.h"
#include "ProductFolders.h"
#include "SharedSettings.h"
#include "StyleManager.h"
#include "UpdateBanner.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDialog>
#include <QHBoxLayout>
#include <QHostAddress>
#include <QJsonDocument>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPalette>
#include <QSettings>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>

namespace {

const char kGroup[] = "Updater";
const char kDateFormat[] = "MM/dd/yyyy";
const char kNextCheck[] = "Updater/NextCheckTimeForUpdater";
const char kMinorSkip[] = "Updater/MinorVersionToSkip";
const char kMajorSkip[] = "Updater/MajorVersionToSkip";
// An answer is a few hundred bytes; anything past this is not an answer.
constexpr qint64 kLargestAnswer = 256 * 1024;

// The build's own values; the service host is set by settings only, so a
// build without one never asks anybody anything.
const char kOs[] = "linux";
constexpr int kProductLine = 720;

// Only the part before the first colon is compared, so a port does not matter: "localhost:8080" is
// cut to "localhost" and matches. A name that is no numeric address gives a null QHostAddress,
// which is not loopback.
bool isLoopback(const QString& host)
{
    const QString name = host.section(QLatin1Char(':'), 0, 0);
    return name == QLatin1String("localhost") || QHostAddress(name).isLoopback();
}

// The style's colour of the name; the palette's before any style is loaded.
QString styleColour(const QString& name, QPalette::ColorRole fallback)
{
    const StyleManager* style = StyleManager::instance();
    const QColor colour = style ? style->color(name) : QColor();
    return (colour.isValid() ? colour : QApplication::palette().color(fallback)).name();
}

// For text from the answer that goes into the dialog's HTML. Quotes are escaped as well as angle
// brackets, so a value cannot end the href attribute it is put in; a value that is not a JSON
// string becomes empty.
QString escaped(const QJsonValue& value)
{
    return value.toString().toHtmlEscaped();
}

} // namespace

BFUpdater::BFUpdater(UpdateBanner* banner, bool manual)
    : os_(QString::fromLatin1(kOs))
    , productLine_(kProductLine)
    , version_(productBuildNumber())
    , banner_(banner)
    , manual_(manual)
{
    setObjectName(QStringLiteral("Updater"));
    if (banner_)
        connect(banner_, &UpdateBanner::presentDialog, this, &BFUpdater::showUpdateDialog);
    SharedSettings settings;
    settings.beginGroup(QLatin1String(kGroup));
    os_ = settings.value(QStringLiteral("os"), os_).toString();
    productLine_ = settings.value(QStringLiteral("productLine"), productLine_).toInt();
    version_ = settings.value(QStringLiteral("version"), version_).toString();
    host_ = settings.value(QStringLiteral("host")).toString().trimmed();
    if (!host_.isEmpty()) {
        // Always TLS, except to this machine (a local test service).
        const QString scheme = isLoopback(host_) ? QStringLiteral("http") : QStringLiteral("https");
        QUrl url(QStringLiteral("%1://%2/checkupdates/v2/%3").arg(scheme, host_).arg(productLine_));
        // Both values go into one arg call, which replaces the markers in a single pass. An os of
        // "a+b" is encoded as "a%2Bb"; with chained calls the version would replace the "%2" in it
        // too.
        url.setQuery(QStringLiteral("os=%1&version=%2")
                         .arg(QString::fromLatin1(QUrl::toPercentEncoding(os_)),
                              QString::fromLatin1(QUrl::toPercentEncoding(version_))));
        if (url.isValid() && url.host().size() > 0)
            url_ = url.toString(QUrl::FullyEncoded);
        else
            LogToConsole(QStringLiteral("Updater: the update service host '%1' is not a host name").arg(host_));
    }
}

BFUpdater::~BFUpdater() = default;

bool BFUpdater::isConfigured()
{
    return !SharedSettings().value(QStringLiteral("Updater/host")).toString().trimmed().isEmpty();
}

QDate BFUpdater::today() const
{
    return today_ ? today_() : QDate::currentDate();
}

// The date is stored as text in kDateFormat and scheduleCheck parses it with the same format, so
// the two must change together.
void BFUpdater::setNextCheck(int days)
{
    QSettings().setValue(QLatin1String(kNextCheck), today().addDays(days).toString(QLatin1String(kDateFormat)));
}

void BFUpdater::reportFailure(const QString& message)
{
    if (!manual_)
        return;
    LvMessageBox::warning(dialogParent_ ? dialogParent_ : QApplication::activeWindow(), tr("Check for Updates"),
                          message);
}

// A check is due only once the stored day has passed: 7 days set on day 1 give day 8, and the
// first run that asks is on day 9. A forced check ignores the date but is dropped while the host
// is busy; one due by date does not look at hostBusy. The updater must live on the heap, since a
// run with nothing to do ends in deleteLater.
void BFUpdater::scheduleCheck(const RunState& run)
{
    bool force = SharedSettings().value(QStringLiteral("Updater/forceAutoCheck"), false).toBool();
    // After a run that did not end well, look for a fix at once.
    if (DebugUtil::instance().DebugLevel() > 0 && !run.safeMode)
        force = true;
    QSettings settings;
    const QString weekAhead = today().addDays(7).toString(QLatin1String(kDateFormat));
    if (!settings.contains(QLatin1String(kNextCheck)))
        settings.setValue(QLatin1String(kNextCheck), weekAhead);
    QDate next = QDate::fromString(settings.value(QLatin1String(kNextCheck), weekAhead).toString(),
                                   QLatin1String(kDateFormat));
    if (!next.isValid())
        next = today().addDays(7);
    if (url_.isEmpty() || !(next < today() || (force && !run.hostBusy))) {
        deleteLater();
        return;
    }
    QTimer::singleShot(1000, this, &BFUpdater::GetUpdateDetails);
}

void BFUpdater::GetUpdateDetails()
{
    if (url_.isEmpty()) {
        LogToConsole(QStringLiteral("Updater: no update service is set up; nothing is asked"));
        reportFailure(tr("No update service is set up."));
        return;
    }
    // The deleter leaves the deletion to the event loop, so the manager is not destroyed in the
    // middle of its own finished signal when the last pointer to it goes.
    network_.reset(new QNetworkAccessManager, [](QNetworkAccessManager* manager) { manager->deleteLater(); });
    connect(network_.get(), &QNetworkAccessManager::finished, this, &BFUpdater::finished);
    network_->get(QNetworkRequest(QUrl(url_)));
}

void BFUpdater::finished(QNetworkReply* reply)
{
    // The slot has to release the reply and may not delete it outright while the signal is being
    // handled; the reads below still work.
    reply->deleteLater();
    if (reply->error() != QNetworkReply::NoError) {
        // A failed request moves the next check two days on instead of seven, for a manual check
        // too.
        setNextCheck(2);
        LogToConsole(QStringLiteral("Updater: the update service did not answer: %1").arg(reply->errorString()));
        reportFailure(tr("The update service could not be reached. Please try again later."));
        return;
    }
    // Reading one byte past the limit is enough to tell an overlong body without taking all of it:
    // 262144 bytes are accepted, 262145 are not.
    QByteArray body = reply->read(kLargestAnswer + 1);
    if (body.size() > kLargestAnswer) {
        LogToConsole(QStringLiteral("Updater: the update service's answer is too long; it is ignored"));
        reportFailure(tr("The update service's answer could not be read."));
        return;
    }
    // The JSON parser rejects anything that trails the closing brace, so the text is cut at the
    // first zero byte.
    const int nul = body.indexOf('\0');
    if (nul >= 0)
        body.truncate(nul);
    QString text = QString::fromUtf8(body);
    processResponse(text);
}

void BFUpdater::processResponse(QString& text)
{
    if (text.isEmpty())
        return;
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(text.toUtf8(), &error);
    // A JSON array parses without error but has no offers to look up, so the object test is needed
    // as well. reply_ is set only after both tests and keeps the previous answer when they fail.
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        LogToConsole(QStringLiteral("Updater: the update service's answer is not a JSON object; it is ignored"));
        reportFailure(tr("The update service's answer could not be read."));
        return;
    }
    reply_ = document.object();
    evaluateResponse();
}

void BFUpdater::evaluateResponse()
{
    if (manual_) {
        showUpdateDialog();
        return;
    }
    QSettings settings;
    // An offer is old when the answer leaves it out or when its version equals the one skipped.
    // The comparison is plain equality, so after skipping 8.1 both 8.2 and 8.0 count as news.
    auto isOld = [&](const char* key, const char* skipKey) {
        if (!reply_.contains(QLatin1String(key)))
            return true;
        const QVariant skipped = settings.value(QLatin1String(skipKey));
        return skipped.isValid() &&
               reply_.value(QLatin1String(key)).toObject().value(QStringLiteral("version")).toString() ==
                   skipped.toString();
    };
    const bool majorIsOld = isOld("majorUpdate", kMajorSkip);
    const bool minorIsOld = isOld("minorUpdate", kMinorSkip);
    if (majorIsOld && minorIsOld) {
        // Nothing is new, so dialogText finds no offer and no dialog opens for this automatic
        // check; the call matters for its last step, which moves the next check a week on.
        showUpdateDialog();
        return;
    }
    if (!banner_)
        return;
    // The minor update takes precedence when both are news. The next check date stays untouched
    // until the dialog opened from the banner is closed.
    if (minorIsOld)
        banner_->setMajorUpdateText();
    else
        banner_->setMinorUpdateText();
    banner_->setBannerShown(true);
}

// Puts together the major offer, then the minor one, or a line saying the program is current. An
// offer counts only if the keys tested here are present; a manual check ignores skipped versions.
// *shown ends as 0, 1 or 2 and picks the buttons in showUpdateDialog; the pointer may be null.
QString BFUpdater::dialogText(int* shown)
{
    QSettings settings;
    const QString action = styleColour(QStringLiteral("Action"), QPalette::Link);
    const QString plain = styleColour(QStringLiteral("Text"), QPalette::Text);
    const QString notNamed = QStringLiteral("notaversion");
    QString text;
    int count = 0;
    const QJsonObject major = reply_.value(QStringLiteral("majorUpdate")).toObject();
    if (major.contains(QStringLiteral("whatsNewPageUrl")) && major.contains(QStringLiteral("version")) &&
        major.contains(QStringLiteral("moreInfoUrl")) &&
        (manual_ || major.value(QStringLiteral("version")).toString() !=
                        settings.value(QLatin1String(kMajorSkip), notNamed).toString())) {
        text += QStringLiteral("<p style=\"font-size: 20px\">") + tr("There is a new major version of Lumivane") +
                QStringLiteral("</p>");
        text += QStringLiteral("<p>") +
                tr("Version %1 is available for purchase!").arg(escaped(major.value(QStringLiteral("version")))) +
                QStringLiteral("</p>");
        text += QStringLiteral("<p>") + tr("See what's new here:") + QStringLiteral("</p>");
        text += QStringLiteral("<p style=\"font-size: 16px\"><a style=\"color: %2\" href=\"%1\">%1</a></p>")
                    .arg(escaped(major.value(QStringLiteral("moreInfoUrl"))), action);
        offeredMajorVersion_ = major.value(QStringLiteral("version")).toString();
        count = 1;
    }
    const QString releaseNotes =
        QStringLiteral("<p><a style=\"color: %2\" href=\"%1\">")
            .arg(escaped(reply_.value(QStringLiteral("releaseNotesUrl"))), plain) +
        tr("Read the release notes") + QStringLiteral("</a></p>");
    const QJsonObject minor = reply_.value(QStringLiteral("minorUpdate")).toObject();
    if (minor.contains(QStringLiteral("version")) && minor.contains(QStringLiteral("installerUrl")) &&
        (manual_ || minor.value(QStringLiteral("version")).toString() !=
                        settings.value(QLatin1String(kMinorSkip), notNamed).toString())) {
        text += QStringLiteral("<p style=\"font-size: 20px\">") +
                tr("There is a free update for this version of Lumivane") + QStringLiteral("</p>");
        text += QStringLiteral("<p style=\"font-size: 16px\"><a style=\"color: %2\" href=\"%1\">")
                    .arg(escaped(minor.value(QStringLiteral("installerUrl"))), action) +
                tr("Download %2 update").arg(escaped(minor.value(QStringLiteral("version")))) +
                QStringLiteral("</a></p>");
        text += releaseNotes;
        offeredMinorVersion_ = minor.value(QStringLiteral("version")).toString();
        ++count;
    }
    if (count == 0) {
        text += QStringLiteral("<p style=\"font-size: 20px\">") + tr("You have the latest version of Lumivane") +
                QStringLiteral("</p>");
        if (reply_.contains(QStringLiteral("releaseNotesUrl")))
            text += releaseNotes;
    }
    text += QStringLiteral("<br><p align=\"right\"><i>") +
            tr("Your current version is %1").arg(version_.toHtmlEscaped()) + QStringLiteral("</i></p>");
    if (shown)
        *shown = count;
    return text;
}

void BFUpdater::showUpdateDialog()
{
    if (banner_)
        banner_->setBannerShown(false);
    int shown = 0;
    const QString text = dialogText(&shown);
    if (shown > 0 || manual_) {
        QWidget* parent = dialogParent_ ? dialogParent_ : QApplication::activeWindow();
        QDialog dialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowStaysOnTopHint |
                                   Qt::WindowCloseButtonHint);
        dialog.setObjectName(QStringLiteral("updateDialog"));
        dialog.setFixedWidth(600);
        auto* layout = new QVBoxLayout(&dialog);
        auto* label = new QLabel(text, &dialog);
        label->setObjectName(QStringLiteral("updateText"));
        label->setTextFormat(Qt::RichText);
        label->setWordWrap(true);
        // QLabel emits linkActivated here instead of opening links itself, so each click passes
        // this test; a refused link is logged but neither opened nor tracked.
        connect(label, &QLabel::linkActivated, this, [](const QString& link) {
            // Whatever the answer says, only a web page over TLS is opened.
            const QUrl url(link);
            if (url.scheme() != QLatin1String("https") || url.host().isEmpty()) {
                LogToConsole(QStringLiteral("Updater: the link '%1' is not a secure web page; not opened").arg(link));
                return;
            }
            QDesktopServices::openUrl(url);
            Analytics::track(QStringLiteral("Help"), link);
        });
        layout->addWidget(label);
        layout->addSpacing(10);
        auto* buttons = new QHBoxLayout;
        auto* skipButton = new LvPushButton(shown == 2 ? tr("Skip These Versions") : tr("Skip This Version"), &dialog);
        skipButton->setObjectName(QStringLiteral("skipButton"));
        auto* later = new LvPushButton(tr("Remind Me Later"), &dialog);
        later->setObjectName(QStringLiteral("laterButton"));
        auto* close = new LvPushButton(tr("Close"), &dialog);
        close->setObjectName(QStringLiteral("closeButton"));
        // With no offer there is nothing to skip or postpone, so a manual check shows Close alone.
        skipButton->setVisible(shown > 0);
        later->setVisible(shown > 0);
        buttons->addWidget(skipButton);
        buttons->addWidget(later);
        buttons->addStretch();
        buttons->addWidget(close);
        layout->addLayout(buttons);
        connect(skipButton, &QPushButton::clicked, &dialog, [this, &dialog] {
            skip();
            dialog.accept();
        });
        connect(later, &QPushButton::clicked, &dialog, &QDialog::reject);
        connect(close, &QPushButton::clicked, &dialog, &QDialog::reject);
        dialog.exec();
    }
    // Runs however the dialog was closed and also when none was shown, so Skip, Remind Me Later
    // and Close put off the next automatic check alike.
    setNextCheck(7);
}

// Writes only versions that dialogText recorded: with a minor offer of 8.1 alone, the minor key
// becomes 8.1 and an earlier skipped major version stays stored.
void BFUpdater::skip()
{
    QSettings settings;
    if (!offeredMinorVersion_.isEmpty())
        settings.setValue(QLatin1String(kMinorSkip), offeredMinorVersion_);
    if (!offeredMajorVersion_.isEmpty())
        settings.setValue(QLatin1String(kMajorSkip), offeredMajorVersion_);
}
