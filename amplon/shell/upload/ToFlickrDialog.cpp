/*
 * Signs the user in to Flickr, renders the chosen images on a worker thread and uploads them one
 * at a time. Sign-in ends in tokenChecked, which turns Upload on. The dialog is itself the
 * renderer's delegate: the delegate methods run on the worker and hand results to the dialog's
 * thread by queued calls, and only there are widgets, queues and counters changed. Each request's
 * id is kept in a member, and requestFinished picks the handler by comparing ids. Once every image
 * is counted as rendered and uploaded, photoset and group are filled side by side, and
 * finishUpload closes the run.
 */
#include "ToFlickrDialog.h"

#include "GeneralFilter.h"
#include "IHostAdapter.h"
#include "ProductIdentity.h"
#include "QtFlickr.h"
#include "Renderer.h"
#include "ShellMessages.h"
#include "TokenStore.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace amplon {

namespace {

QString const Group = QStringLiteral("Flickr");

// The sign-in of this run of the program.
QString& sessionToken()
{
    // Static, so it outlives the dialog: a second dialog in the same run finds the sign-in here
    // and need not ask the credential store.
    static QString token;
    return token;
}

// The sign-in of this run, or one an earlier version kept in the clear:
// that one moves into the credential store and leaves the settings.
QString storedToken(TokenStore& store)
{
    // Without a token in the settings this just returns the run's token, which may be empty. The
    // credential store is only written here; what it holds arrives later through storedTokenFound.
    QSettings settings;
    settings.beginGroup(Group);
    QString const legacy = settings.value(QStringLiteral("token")).toString();
    if (!legacy.isEmpty())
    {
        sessionToken() = legacy;
        store.write(legacy);
        settings.remove(QStringLiteral("token"));
    }
    return sessionToken();
}

// QMultiMap lists the values of one key latest first, so last() is the element that came first in
// the reply: titles A and B are listed as B, A, and A is returned. A name that is absent gives an
// empty string.
QString firstText(QtfResponse const& data, QString const& name)
{
    QList<QtfElement> const all = data.values(name);
    return all.isEmpty() ? QString() : all.last().text;
}

QString firstAttribute(QtfResponse const& data, QString const& name, QString const& attribute)
{
    QList<QtfElement> const all = data.values(name);
    return all.isEmpty() ? QString() : all.last().attributes.value(attribute);
}

} // namespace

// An empty images list is allowed: ProcessAndUpload then asks the host for its image ids. The
// order of the steps counts: groupId is set before buildForm, which puts it into the links, and
// readOptions needs the widgets buildForm makes.
ToFlickrDialog::ToFlickrDialog(QWidget* parent, QList<int> images_)
    : QDialog(parent, Qt::WindowTitleHint | Qt::WindowSystemMenuHint),
      RenderAndSaveToDiskDelegate(nullptr, QString(), QString()), images(std::move(images_))
{
    setWindowTitle(ProductIdentity::productFamilyName() + tr(": Upload to Flickr"));
    groupId = ProductIdentity::photoSharingGroupId();
    QString const key = ProductIdentity::photoSharingApiKey();
    QString const secret = ProductIdentity::photoSharingSharedSecret();
    flickr = new QtFlickr(key, secret, this);
    tokenStore = new TokenStore(this);
    connect(flickr, &QtFlickr::requestFinished, this, &ToFlickrDialog::requestFinished);
    connect(flickr, &QtFlickr::uploadProgress, this, &ToFlickrDialog::uploadUpdateSlot);
    buildForm();
    readOptions();
    if (key.isEmpty() || secret.isEmpty())
    {
        // Nothing to sign in with: the form shows why Upload stays off.
        notSetUpLabel->show();
        // Found by the object name buildForm gives it, so the two names have to stay the same.
        // Upload needs no such step, as buildForm already creates it disabled.
        findChild<QPushButton*>(QStringLiteral("change"))->setEnabled(false);
        return;
    }
    if (!storedToken(*tokenStore).isEmpty())
    {
        // Sign-in can open message boxes and the browser, so it waits for the event loop and does
        // not run inside the constructor.
        QTimer::singleShot(0, this, &ToFlickrDialog::Authenticate);
        return;
    }
    // A sign-in of an earlier start, from the credential store.
    connect(tokenStore, &TokenStore::found, this, &ToFlickrDialog::storedTokenFound);
    tokenStore->read();
}

// The store's answer is wanted once, so the connection goes before a message box can open. An
// empty token means that nothing was stored: on OK, Authenticate finds no token and asks for a
// frob, while Cancel ends the dialog.
void ToFlickrDialog::storedTokenFound(QString const& token)
{
    disconnect(tokenStore, &TokenStore::found, this, &ToFlickrDialog::storedTokenFound);
    if (!token.isEmpty())
    {
        sessionToken() = token;
        Authenticate();
    }
    else if (ShellMessages::titled(ShellMessages::OkCancel, parentWidget(), tr("Authorize for Flickr Access"),
                                   tr("You need to authorize this product on Flickr so it can upload your "
                                      "photos.\nPress OK to launch the authorization or Cancel to go back.")))
        Authenticate();
    else
        reject();
}

// The flag comes first, since AbortRequested passes it to the worker; then stopWorker waits until
// that thread no longer calls this object. The options can still be read because the child widgets
// are destroyed only later, by the base class. The error report takes the parent as its window, as
// this one is going away.
ToFlickrDialog::~ToFlickrDialog()
{
    cancelled = true;
    stopWorker();
    writeOptions();
    if (!uploadErrors.isEmpty())
        ShellMessages::titled(ShellMessages::Report, parentWidget(),
                              ProductIdentity::productFamilyName() + tr(": Upload Errors"), uploadErrors);
}

QUrl ToFlickrDialog::webPage(QString const& path) const
{
    return QtFlickr::defaultEndpoints().authorization.resolved(QUrl(path));
}

// The grid's row numbers are used elsewhere: rows 7 to 9 are hidden at the end of this method,
// ProcessAndUpload shows row 7 through itemAtPosition, and finishUpload shows row 8. Moving a row
// means changing those places too.
void ToFlickrDialog::buildForm()
{
    grid = new QGridLayout;
    grid->setVerticalSpacing(20);
    auto label = [this](QString const& text, int row, Qt::Alignment extra = {}) {
        auto* l = new QLabel(text, this);
        grid->addWidget(l, row, 0, Qt::AlignRight | extra);
        return l;
    };
    label(tr("Welcome:"), 0);
    userLabel = new QLabel(QStringLiteral("Hello      "), this);
    userLabel->setObjectName(QStringLiteral("user"));
    auto* change = new QPushButton(tr("Change"), this);
    change->setObjectName(QStringLiteral("change"));
    change->setAutoDefault(false);
    connect(change, &QPushButton::clicked, this, &ToFlickrDialog::ChangeUser);
    auto* userRow = new QHBoxLayout;
    userRow->addWidget(userLabel);
    userRow->addWidget(change);
    grid->addLayout(userRow, 0, 1);

    notSetUpLabel = new QLabel(tr("Photo sharing is not set up: AMPLON_SHARING_KEY and AMPLON_SHARING_SECRET name "
                                  "this product's account with the service."),
                               this);
    notSetUpLabel->setObjectName(QStringLiteral("notSetUp"));
    notSetUpLabel->setWordWrap(true);
    notSetUpLabel->hide();
    grid->addWidget(notSetUpLabel, 1, 0, 1, 2);

    label(tr("Photoset:"), 2);
    // Typed text may name a photoset that does not exist yet, which the run then creates. An entry
    // from the service's list carries its photoset id as item data.
    photosetBox = new QComboBox(this);
    photosetBox->setObjectName(QStringLiteral("photoset"));
    photosetBox->setEditable(true);
    grid->addWidget(photosetBox, 2, 1);

    label(tr("Permission:"), 3, Qt::AlignTop);
    auto* permissions = new QVBoxLayout;
    auto* privacy = new QHBoxLayout;
    publicBox = new QCheckBox(tr("Public"), this);
    friendsBox = new QCheckBox(tr("Friends"), this);
    familyBox = new QCheckBox(tr("Family"), this);
    publicBox->setObjectName(QStringLiteral("public"));
    friendsBox->setObjectName(QStringLiteral("friends"));
    familyBox->setObjectName(QStringLiteral("family"));
    privacy->addWidget(publicBox);
    privacy->addSpacing(20);
    privacy->addWidget(friendsBox);
    privacy->addSpacing(20);
    privacy->addWidget(familyBox);
    privacy->addStretch();
    permissions->addLayout(privacy);
    QString const family = ProductIdentity::productFamilyName();
    groupBox = new QCheckBox(tr("Add to %1 group pool").arg(family), this);
    groupBox->setObjectName(QStringLiteral("group"));
    groupBox->setToolTip(tr("Add your photos to the %1 group pool").arg(family));
    groupBox->hide();
    permissions->addWidget(groupBox);
    joinGroupLabel = new QLabel(tr("Share your pictures! ") + QStringLiteral("<a href=\"%1\">%2</a>")
                                                                   .arg(webPage(QStringLiteral("groups/%1/").arg(groupId))
                                                                            .toString(),
                                                                        tr("Join our Group!")),
                                this);
    joinGroupLabel->setObjectName(QStringLiteral("joinGroup"));
    joinGroupLabel->hide();
    connect(joinGroupLabel, &QLabel::linkActivated, this, &ToFlickrDialog::launchGroupPage);
    permissions->addWidget(joinGroupLabel);
    grid->addLayout(permissions, 3, 1);

    label(tr("Size:"), 4);
    sizeBox = new QComboBox(this);
    sizeBox->setObjectName(QStringLiteral("size"));
    // The item data is the limit for the longest side in pixels, with -1 for none. The settings
    // keep the index and not the size, so new entries or another order would change what a stored
    // choice means, and the clamp in readOptions has to match the number of entries.
    sizeBox->addItem(tr("Original"), -1);
    sizeBox->addItem(tr("Large (1600 pixels long)"), 1600);
    sizeBox->addItem(tr("Medium (640 pixels long)"), 640);
    sizeBox->addItem(tr("Small (320 pixels long)"), 320);
    sizeBox->setSizePolicy(QSizePolicy::Maximum, sizeBox->sizePolicy().verticalPolicy());
    grid->addWidget(sizeBox, 4, 1);

    label(tr("Tag:"), 5);
    tagsEdit = new QLineEdit(this);
    tagsEdit->setObjectName(QStringLiteral("tags"));
    autoTagBox = new QCheckBox(tr("Auto"), this);
    autoTagBox->setObjectName(QStringLiteral("autoTag"));
    autoTagBox->setToolTip(tr("Tag your pictures with \"%1\"").arg(family));
    auto* tagRow = new QHBoxLayout;
    tagRow->addWidget(tagsEdit);
    tagRow->addWidget(autoTagBox);
    grid->addLayout(tagRow, 5, 1);

    cancelButton = new QPushButton(tr("Cancel"), this);
    cancelButton->setObjectName(QStringLiteral("cancel"));
    cancelButton->setDefault(true);
    connect(cancelButton, &QPushButton::clicked, this, &ToFlickrDialog::cancelUpload);
    uploadButton = new QPushButton(tr("Upload"), this);
    uploadButton->setObjectName(QStringLiteral("upload"));
    uploadButton->setEnabled(false);
    connect(uploadButton, &QPushButton::clicked, this, &ToFlickrDialog::ProcessAndUpload);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(cancelButton);
    buttons->addStretch();
    buttons->addWidget(uploadButton);
    grid->addLayout(buttons, 6, 1);

    label(tr("While you\n  wait..."), 7)->setObjectName(QStringLiteral("waitLabel"));
    poolLinkLabel = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                   .arg(webPage(QStringLiteral("groups/%1/pool/").arg(groupId)).toString(),
                                        tr("See what others are doing!")),
                               this);
    poolLinkLabel->setObjectName(QStringLiteral("poolLink"));
    // This link only opens the browser. The join and done links go through linkActivated instead,
    // because the dialog has something to do besides: poll for the membership, or close.
    poolLinkLabel->setOpenExternalLinks(true);
    grid->addWidget(poolLinkLabel, 7, 1);
    label(tr("All done!"), 8)->setObjectName(QStringLiteral("doneLabel"));
    doneLinkLabel = new QLabel(QStringLiteral("<a href=\"%1\">%2</a>")
                                   .arg(webPage(QString()).toString(), tr("Click here to see your pictures in Flickr!")),
                               this);
    doneLinkLabel->setObjectName(QStringLiteral("doneLink"));
    connect(doneLinkLabel, &QLabel::linkActivated, this, &ToFlickrDialog::linkClicked);
    grid->addWidget(doneLinkLabel, 8, 1);
    progressLabel = label(tr("Progress:"), 9);
    progressBar = new QProgressBar(this);
    progressBar->setObjectName(QStringLiteral("progress"));
    progressBar->setRange(0, 100);
    progressBar->setValue(0);
    grid->addWidget(progressBar, 9, 1);
    for (int row : {7, 8, 9})
        for (int column : {0, 1})
            if (QLayoutItem* item = grid->itemAtPosition(row, column))
                if (item->widget())
                    item->widget()->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(10);
    layout->addLayout(grid);
    // Ties the dialog to its size hint, so it grows and shrinks by itself as rows are shown and
    // hidden.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void ToFlickrDialog::readOptions()
{
    QSettings settings;
    settings.beginGroup(Group);
    photosetBox->setEditText(settings.value(QStringLiteral("Photoset")).toString());
    publicBox->setChecked(settings.value(QStringLiteral("Public"), true).toBool());
    friendsBox->setChecked(settings.value(QStringLiteral("Friends"), false).toBool());
    familyBox->setChecked(settings.value(QStringLiteral("Family"), false).toBool());
    groupBox->setChecked(settings.value(QStringLiteral("AddToOurGroup"), true).toBool());
    // A stored index outside the list is pulled to its nearest end, 7 to 3 and -1 to 0; without a
    // stored one it is 2, the 640 pixel entry.
    sizeBox->setCurrentIndex(std::clamp(settings.value(QStringLiteral("resizeIndex"), 2).toInt(), 0, 3));
    tagsEdit->setText(settings.value(QStringLiteral("tags")).toString());
    autoTagBox->setChecked(settings.value(QStringLiteral("AddOurTag"), true).toBool());
}

// Called from the destructor, so the choices are kept after a cancelled run as well as after a
// finished one.
void ToFlickrDialog::writeOptions() const
{
    QSettings settings;
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("Photoset"), photosetBox->currentText());
    settings.setValue(QStringLiteral("Public"), publicBox->isChecked());
    settings.setValue(QStringLiteral("Friends"), friendsBox->isChecked());
    settings.setValue(QStringLiteral("Family"), familyBox->isChecked());
    settings.setValue(QStringLiteral("AddToOurGroup"), groupBox->isChecked());
    settings.setValue(QStringLiteral("resizeIndex"), sizeBox->currentIndex());
    // "tags" is only read: a run's own tags are not carried to the next one.
    settings.setValue(QStringLiteral("AddOurTag"), autoTagBox->isChecked());
}

// ---- Sign-in

void ToFlickrDialog::Authenticate()
{
    // A known token is not relied on until the service has confirmed it, so this leads to
    // tokenChecked. Without one the way is frobReceived, tokenReceived and then back here with the
    // new token.
    QString const token = storedToken(*tokenStore);
    if (!token.isEmpty())
    {
        flickr->setToken(token);
        checkTokenRequest = flickr->get({QStringLiteral("flickr.auth.checkToken"), {}}, {{QStringLiteral("perms"), {}}},
                                        nullptr);
    }
    else
        frobRequest = flickr->get({QStringLiteral("flickr.auth.getFrob"), {}}, {{QStringLiteral("frob"), {}}}, nullptr);
}

// The token has to go from every place that could bring it back: the run's copy, the credential
// store, the client and the old settings entry, which storedToken would pick up again.
// Authenticate then finds none and starts over with a frob.
void ToFlickrDialog::ChangeUser()
{
    sessionToken().clear();
    tokenStore->forget();
    flickr->setToken(QString());
    QSettings settings;
    settings.beginGroup(Group);
    settings.remove(QStringLiteral("token"));
    settings.remove(QStringLiteral("username"));
    Authenticate();
}

// blanks is the number of spaces between the message and the service's own text. Closes the dialog
// after the message, so a caller must return at once.
void ToFlickrDialog::failSignIn(QString const& what, int blanks, QtfError const& err)
{
    ShellMessages::titled(ShellMessages::Critical, this, tr("Error in Flickr Upload"),
                          what + QString(blanks, QLatin1Char(' ')) +
                              tr("Error from Flickr : %1.\n Please try again and contact support if the problem "
                                 "persists.\n")
                                  .arg(err.message));
    reject();
}

void ToFlickrDialog::frobReceived(QtfError const& err, QtfResponse const& data)
{
    if (err.code != 0)
        return failSignIn(tr("There has been an error connecting to the Flickr servers."), 66, err);
    QString const frob = firstText(data, QStringLiteral("frob"));
    QDesktopServices::openUrl(flickr->authorizationUrl(frob, QStringLiteral("write")));
    // The frob can be exchanged for a token only after the user has agreed in the browser, so the
    // message box holds the exchange back. Declining leaves the dialog open, and Change can start
    // the sign-in again.
    if (!ShellMessages::titled(ShellMessages::OkFirst, this, QCoreApplication::applicationName(),
                               tr("Press Ok button when you have completed authorization through web browser")))
        return;
    tokenRequest = flickr->get({QStringLiteral("flickr.auth.getToken"), {{QStringLiteral("frob"), frob}}},
                               {{QStringLiteral("token"), {}}, {QStringLiteral("user"), QStringLiteral("username,fullname")}},
                               nullptr);
}

void ToFlickrDialog::tokenReceived(QtfError const& err, QtfResponse const& data)
{
    if (err.code != 0)
        return failSignIn(tr("There has been an error authenticating to the Flickr servers."), 67, err);
    QString const token = firstText(data, QStringLiteral("token"));
    QString const user = firstAttribute(data, QStringLiteral("user"), QStringLiteral("username"));
    // Client, run and store get the token before Authenticate is scheduled, because that call
    // looks for it in the run's copy. The new token then passes the same check for write
    // permission as a stored one.
    flickr->setToken(token);
    sessionToken() = token;
    tokenStore->write(token);
    QSettings settings;
    settings.beginGroup(Group);
    settings.setValue(QStringLiteral("username"), user);
    userLabel->setText(user);
    QTimer::singleShot(0, this, &ToFlickrDialog::Authenticate);
}

// An error and a missing write permission end in the same question. Yes goes to ChangeUser and not
// to Authenticate, since the same token would only fail again. Both answers are carried out from
// the event loop, after this handler has returned.
void ToFlickrDialog::tokenChecked(QtfError const& err, QtfResponse const& data)
{
    QString message;
    if (err.code != 0)
        message = err.message;
    else if (!firstText(data, QStringLiteral("perms")).contains(QLatin1String("write")))
        message = tr("Not authorized to write.");
    if (!message.isEmpty())
    {
        if (ShellMessages::titled(ShellMessages::InformationYesNo, this, QCoreApplication::applicationName(),
                                  tr("Failed to authenticate with Flickr.\n\n Message From Flickr: %1\nDo you "
                                     "want to try again?")
                                      .arg(message)))
            QTimer::singleShot(0, this, &ToFlickrDialog::ChangeUser);
        else
            QTimer::singleShot(0, this, &QDialog::reject);
        return;
    }
    QSettings settings;
    settings.beginGroup(Group);
    flickr->setToken(storedToken(*tokenStore));
    // The check asks only for the permissions, so the name shown is the one tokenReceived put into
    // the settings.
    userLabel->setText(settings.value(QStringLiteral("username")).toString());
    uploadButton->setEnabled(true);
    uploadButton->setDefault(true);
    photosetListRequest = flickr->get({QStringLiteral("flickr.photosets.getList"), {}},
                                      {{QStringLiteral("photoset"), QStringLiteral("id")}, {QStringLiteral("title"), {}}},
                                      nullptr);
    RequestGroupList();
}

// ---- Replies

void ToFlickrDialog::requestFinished(int reqId, QtfResponse data, QtfError err, void*)
{
    // Real ids start at 1. The members compared below use 0 for "none", and photosetCreateRequest
    // also takes -1 for a photoset that needs no creating; neither may match a reply. As
    // cancelUpload sets the upload and photoset ids to 0, late replies to those requests find no
    // handler.
    if (reqId <= 0)
        return;
    if (reqId == uploadRequest)
        uploadDone(err, data);
    else if (reqId == photosetCreateRequest)
        photosetCreated(err, data);
    else if (reqId == photosetAddRequest)
        addedToPhotoset();
    else if (reqId == frobRequest)
        frobReceived(err, data);
    else if (reqId == tokenRequest)
        tokenReceived(err, data);
    else if (reqId == checkTokenRequest)
        tokenChecked(err, data);
    else if (reqId == photosetListRequest)
        getPhotoSetListDone(err, data);
    else if (reqId == groupListRequest)
        getGroupListDone(err, data);
    else if (reqId == groupAddRequest)
        addedToGroup();
}

void ToFlickrDialog::getPhotoSetListDone(QtfError& err, QtfResponse& data)
{
    if (err.code != 0)
        return;
    // The response lists the last one read first: reversed, the n-th title
    // belongs to the n-th id in the reply's own order.
    QStringList titles, ids;
    for (QtfElement const& e : data.values(QStringLiteral("title")))
        titles.prepend(e.text);
    for (QtfElement const& e : data.values(QStringLiteral("photoset")))
        ids.prepend(e.attributes.value(QStringLiteral("id")));
    // Titles and ids are paired by position alone, so with unequal counts no pairing can be relied
    // on and the list stays empty.
    if (titles.size() == ids.size())
    {
        for (int i = 0; i < titles.size(); ++i)
            photosetBox->addItem(titles[i], ids[i]);
        // Adding the first entry to an empty box selects it, which would put the user's first
        // photoset into the field unasked.
        photosetBox->setCurrentIndex(-1);
    }
    QSettings settings;
    settings.beginGroup(Group);
    QString const stored = settings.value(QStringLiteral("Photoset")).toString();
    // An unknown name gives -1, which clears the field; setting the text has to come afterwards so
    // that a name not on the list still shows.
    photosetBox->setCurrentIndex(photosetBox->findText(stored, Qt::MatchExactly | Qt::MatchCaseSensitive));
    photosetBox->setEditText(stored);
}

void ToFlickrDialog::RequestGroupList()
{
    groupListRequest = flickr->get({QStringLiteral("flickr.groups.pools.getGroups"), {}},
                                   {{QStringLiteral("group"), QStringLiteral("nsid")}}, nullptr);
}

void ToFlickrDialog::getGroupListDone(QtfError& err, QtfResponse& data)
{
    if (err.code != 0)
        return;
    bool found = false;
    // An empty groupId matches no group, so a product without a group never shows the check box.
    for (QtfElement const& e : data.values(QStringLiteral("group")))
        found = found || (!groupId.isEmpty() && e.attributes.value(QStringLiteral("nsid")) == groupId);
    if (found)
        waitingForGroupJoin = false;
    groupBox->setVisible(found);
    joinGroupLabel->setVisible(!found);
    // While the user may be joining in the browser, each answer without the group asks again two
    // seconds later. Finding the group clears the flag above and thereby ends the polling.
    if (waitingForGroupJoin)
        QTimer::singleShot(2000, this, &ToFlickrDialog::RequestGroupList);
}

void ToFlickrDialog::launchGroupPage(QString const& link)
{
    QDesktopServices::openUrl(QUrl(link));
    waitingForGroupJoin = true;
    QTimer::singleShot(2000, this, &ToFlickrDialog::RequestGroupList);
}

void ToFlickrDialog::linkClicked(QString const& link)
{
    // The run is over once the user goes to look at the pictures.
    QDesktopServices::openUrl(QUrl(link));
    accept();
}

// ---- The run

void ToFlickrDialog::ProcessAndUpload()
{
    uploadErrors.clear();
    renderedCount = uploadedCount = 0;
    cancelled = false;
    photosetAddRequest = uploadRequest = photosetCreateRequest = 0;
    photosetId.clear();
    for (int column : {0, 1})
        grid->itemAtPosition(7, column)->widget()->show();
    QString const title = photosetBox->currentText().trimmed();
    // The trimmed text goes back into the box because organizePhoto reads it there: a name of
    // spaces only becomes empty and means no photoset.
    photosetBox->setEditText(title);
    int const existing = photosetBox->findText(title, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (!title.isEmpty() && existing >= 0)
    {
        // -1 marks the photoset as present: organizePhoto creates one only while this is 0, and no
        // reply has a negative id. The item data supplies the id that the reply to a creation
        // would otherwise bring.
        photosetCreateRequest = -1;
        photosetId = photosetBox->itemData(existing).toString();
    }
    uploadButton->setEnabled(false);
    cancelButton->setDefault(true);
    // Rendered photos wait in a folder only this user can read.
    folder = std::make_unique<QTemporaryDir>();
    if (folder->isValid())
        outputFolder = folder->path();
    // Copied from the widget now, since the worker asks for it through LongestSideLimit and must
    // not touch widgets.
    longestSide = sizeBox->currentData().toInt();
    // Quoted so that a name of several words stays one tag in the space-separated tag list.
    autoTag = QLatin1Char('"') + ProductIdentity::productFamilyName() + QLatin1Char('"');

    GeneralFilter* general = GeneralFilter::instance();
    QList<int> const ids = images.isEmpty() && general && general->hostAdapter ? general->hostAdapter->imageIDs() : images;
    imageTotal = ids.size();
    progressLabel->show();
    finished = false;
    progressBar->show();
    progressBar->reset();
    // Each image counts 100 for rendering and 100 for uploading, so three images give 0 to 600. At
    // least one is assumed, as a range of 0 to 0 would show a busy bar.
    progressBar->setRange(0, 200 * std::max(1, imageTotal));
    progressBar->setFormat(tr("Uploading : %p%"));
    // Without a folder or images no worker starts, and nothing would ever call countUpload; the
    // run has to be finished here.
    if (!folder->isValid() || imageTotal == 0)
    {
        uploadErrors += tr("Nothing could be rendered for the upload.\n");
        finishUpload();
        return;
    }
    renderingDone = false;
    // The lambda runs on the new thread, and so do the delegate methods renderToDisk calls on this
    // object. ids is captured by value, because this method returns while the worker is still
    // reading it.
    worker.reset(QThread::create([this, ids] {
        Renderer renderer;
        renderer.renderToDisk(*this, ids);
    }));
    connect(worker.get(), &QThread::finished, this, [this] { renderingDone = true; });
    worker->start();
}

bool ToFlickrDialog::BeginBatch(QStringList const& paths)
{
    return RenderAndSaveToDiskDelegate::BeginBatch(paths);
}

void ToFlickrDialog::BeginImage(int index, QString const& path, FilterParameters const& settings)
{
    RenderAndSaveToDiskDelegate::BeginImage(index, path, settings);
}

void ToFlickrDialog::EndBatch(QString const& errors)
{
    RenderAndSaveToDiskDelegate::EndBatch(errors);
}

// Runs on the worker. Without a plug-in host the base class loads the file; otherwise the host
// supplies the layout, the three areas and the pixels. A null result has to go with
// settleUnloaded, or the counters would never reach imageTotal and the run would not end.
std::shared_ptr<BFImageBuffer> ToFlickrDialog::LoadInputImage(QString& errors, PixelOrganization& organization,
                                                              IntRect& layer, IntRect& document, IntRect& selection)
{
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !general->hostAdapter || general->hostAdapter->isStandalone())
    {
        std::shared_ptr<BFImageBuffer> image =
            RenderAndSaveToDiskDelegate::LoadInputImage(errors, organization, layer, document, selection);
        // An image that did not load gets no FinishImage: its upload is
        // settled, as failed, here.
        if (!image)
            settleUnloaded();
        return image;
    }
    // The plug-in host's layer.
    IHostAdapter& host = *general->hostAdapter;
    organization = host.inputPixelOrganization();
    layer = host.layerArea();
    document = host.documentArea();
    selection = host.selectionBounds();
    auto image = std::make_shared<BFImageBuffer>(organization, layer, host.bytesPerChannel());
    // The run reads a host's whole source itself, at the size it works at.
    if (host.hasWholeSource(host.currentImageID()))
        return image;
    if (host.readInputPixels(*image) != 0)
    {
        errors += tr("The host's image could not be read.\n");
        settleUnloaded();
        return nullptr;
    }
    return image;
}

void ToFlickrDialog::settleUnloaded()
{
    // Copied because inputPath may already name the next image when the queued call runs. The
    // empty path and false make imageSaved count the image as failed.
    QString const input = inputPath;
    QMetaObject::invokeMethod(
        this, [this, input] { imageSaved(input, QString(), false); }, Qt::QueuedConnection);
}

void ToFlickrDialog::FinishImage(std::shared_ptr<BFImageBuffer> rendered, int result, QString& errors)
{
    // Cleared before the base class runs, so a path found afterwards belongs to this image and not
    // to an earlier one. If nothing was saved, the former value is put back.
    QString const before = outputPath;
    outputPath.clear();
    RenderAndSaveToDiskDelegate::FinishImage(std::move(rendered), result, errors);
    QString const saved = result == 0 ? outputPath : QString();
    outputPath = saved.isEmpty() ? before : saved;
    QString const input = inputPath;
    QMetaObject::invokeMethod(
        this, [this, input, saved] { imageSaved(input, saved, !saved.isEmpty() && QFile::exists(saved)); },
        Qt::QueuedConnection);
}

// The way a cancel reaches the rendering: cancelUpload and the destructor set the flag, and
// stopWorker relies on the run ending because of it.
bool ToFlickrDialog::AbortRequested()
{
    return cancelled;
}

void ToFlickrDialog::UpdateProgress(double fraction)
{
    // Called from the worker as well as from uploadUpdateSlot; the queued call makes sure that the
    // bar is touched on the dialog's thread only.
    QMetaObject::invokeMethod(this, [this, fraction] { showProgress(fraction); }, Qt::QueuedConnection);
}

void ToFlickrDialog::showProgress(double fraction)
{
    // With two images rendered, one uploaded and a fraction of 0.5 the value is 50 + 300 = 350.
    // The format tells the phase: under "Organizing" and "Done" the range counts other things, so
    // a progress call that arrives late is dropped.
    if (progressBar->format() == tr("Uploading : %p%"))
        progressBar->setValue(int(fraction * 100) + (renderedCount + uploadedCount) * 100);
}

int ToFlickrDialog::LongestSideLimit()
{
    return longestSide;
}

QString ToFlickrDialog::OutputPath(QString const& inputPath)
{
    // Files of the program's own are named as any batch names them, in the
    // run's folder (set as the output folder when the run starts).
    GeneralFilter* general = GeneralFilter::instance();
    if (!general || !general->hostAdapter || general->hostAdapter->isStandalone())
        return RenderAndSaveToDiskDelegate::OutputPath(inputPath);
    // The host's image: a JPEG of a name not yet taken, in the run's folder.
    QString const base = (folder && folder->isValid() ? folder->path() : QDir::tempPath()) + QLatin1Char('/');
    QString const name = QFileInfo(inputPath).baseName();
    // For a host image "IMG.tif" the names tried are IMG.jpg, IMG2.jpg, IMG3.jpg and so on, until
    // one is free. Images of the same name can thus wait side by side for their upload.
    for (int n = 1;; ++n)
    {
        QString const candidate = base + name + (n == 1 ? QString() : QString::number(n)) + QStringLiteral(".jpg");
        if (!QFile::exists(candidate))
            return candidate;
    }
}

void ToFlickrDialog::imageSaved(QString const& input, QString const& path, bool saved)
{
    // Calls queued before a cancel still arrive; they must not add to the counters that
    // cancelUpload has set back.
    if (cancelled)
        return;
    ++renderedCount;
    if (saved)
    {
        // The widgets are read as each image is finished, so a change made during the run applies
        // to the images still to come.
        QString tags = tagsEdit->text();
        if (autoTagBox->isChecked())
            tags += QLatin1Char(' ') + autoTag;
        uploadQueue.append(QtfUploadItem{path, QString(),
                                         {{QStringLiteral("tags"), tags},
                                          {QStringLiteral("is_public"), publicBox->isChecked() ? "1" : "0"},
                                          {QStringLiteral("is_family"), familyBox->isChecked() ? "1" : "0"},
                                          {QStringLiteral("is_friend"), friendsBox->isChecked() ? "1" : "0"}}});
        uploadNext();
        showProgress(0);
        return;
    }
    // A render that failed has nothing to send: it counts as one upload
    // done, and the upload of an earlier image keeps running.
    uploadErrors += tr("%1 was not uploaded: it could not be rendered.\n").arg(QFileInfo(input).fileName());
    countUpload();
}

// Safe to call at any moment: it does nothing while an upload is under way, and uploadDone comes
// back here through countUpload. A photo that cannot be read also gets an id and a later reply, so
// the chain does not break.
void ToFlickrDialog::uploadNext()
{
    if (uploadQueue.isEmpty() || uploadRequest != 0 || cancelled)
        return;
    QtfUploadItem const item = uploadQueue.takeFirst();
    currentUploadPath = item.filePath;
    uploadRequest = flickr->upload(item, {{QStringLiteral("photoid"), {}}}, nullptr);
}

void ToFlickrDialog::uploadUpdateSlot(int percent)
{
    UpdateProgress(percent / 100.0);
}

void ToFlickrDialog::uploadDone(QtfError const& err, QtfResponse const& data)
{
    if (err.code != 0)
        uploadErrors += tr("Failed to upload photo %1. %2\n").arg(QFileInfo(currentUploadPath).fileName(), err.message);
    else
    {
        QString const photoId = firstText(data, QStringLiteral("photoid"));
        if (!photoId.isEmpty())
        {
            // The box may be checked from the stored options while it is hidden; it shows only
            // after the group was found among the user's, so both are tested.
            if (groupBox->isVisible() && groupBox->isChecked())
                groupQueue.append(photoId);
            organizePhoto(photoId);
        }
    }
    if (!currentUploadPath.isEmpty())
        QFile::remove(currentUploadPath);
    // The id and the path are cleared before countUpload, which may start the next upload:
    // uploadNext refuses while the id is set, and clearing the path later would wipe that of the
    // new photo.
    uploadRequest = 0;
    currentUploadPath.clear();
    countUpload();
}

void ToFlickrDialog::countUpload()
{
    ++uploadedCount;
    showProgress(0);
    uploadNext();
    // Failed images are counted as well, so both counters reach imageTotal in the end. Testing
    // both keeps the run open while uploads have caught up with a rendering that still goes on.
    if (renderedCount < imageTotal || uploadedCount < imageTotal)
        return;
    if (photosetQueue.isEmpty() && groupQueue.isEmpty())
    {
        finishUpload();
        return;
    }
    progressBar->setFormat(tr("Organizing %p%"));
    // One step for each photo and target: three photos for a photoset and the group give 0 to 6.
    // The request that creates a photoset takes the first photo along and so counts as that
    // photo's step.
    progressBar->setRange(0, photosetQueue.size() + groupQueue.size());
    progressBar->setValue(0);
    organizePhoto(QString());
    AddToOurGroup();
}

// Has two uses: with an id it only queues the photo, with an empty string it sends the next
// request. A new photoset for three photos takes one create with the first as primary photo and
// two adds; an existing one takes three adds. Each reply leads back here through addedToPhotoset,
// so one request is open at a time.
void ToFlickrDialog::organizePhoto(QString const& photoId)
{
    if (photosetBox->currentText().isEmpty())
        return;
    if (!photoId.isEmpty())
    {
        photosetQueue.append(photoId);
        return;
    }
    if (photosetQueue.isEmpty())
        return;
    if (photosetCreateRequest != 0)
    {
        if (photosetId.isEmpty() || photosetAddRequest != 0)
            return;
        photosetRequestOpen = true;
        photosetAddRequest = flickr->post({QStringLiteral("flickr.photosets.addPhoto"),
                                           {{QStringLiteral("photoset_id"), photosetId},
                                            {QStringLiteral("photo_id"), photosetQueue.takeFirst()}}},
                                          {}, nullptr);
        return;
    }
    photosetId.clear();
    photosetRequestOpen = true;
    photosetCreateRequest = flickr->post({QStringLiteral("flickr.photosets.create"),
                                          {{QStringLiteral("title"), photosetBox->currentText()},
                                           {QStringLiteral("primary_photo_id"), photosetQueue.takeFirst()}}},
                                         {{QStringLiteral("photoset"), QStringLiteral("id")}}, nullptr);
}

void ToFlickrDialog::photosetCreated(QtfError const& err, QtfResponse const& data)
{
    photosetRequestOpen = false;
    if (err.code != 0)
    {
        uploadErrors += tr("Error creating %1 Photoset. %2\n").arg(photosetBox->currentText(), err.message);
        photosetQueue.clear();
    }
    else
    {
        photosetId = firstAttribute(data, QStringLiteral("photoset"), QStringLiteral("id"));
        // Without an id organizePhoto would return without sending, and the queue would never
        // empty. Dropping the queued photos lets the run come to its end, as after an error.
        if (photosetId.isEmpty())
            photosetQueue.clear();
    }
    addedToPhotoset();
}

void ToFlickrDialog::addedToPhotoset()
{
    photosetRequestOpen = false;
    progressBar->setValue(progressBar->value() + 1);
    if (photosetQueue.isEmpty())
    {
        finishWhenOrganized();
        return;
    }
    // organizePhoto sends nothing while this is set, so it is freed before the next photo.
    photosetAddRequest = 0;
    organizePhoto(QString());
}

void ToFlickrDialog::AddToOurGroup()
{
    if (groupQueue.isEmpty())
        return;
    groupAddRequest = flickr->post({QStringLiteral("flickr.groups.pools.add"),
                                    {{QStringLiteral("photo_id"), groupQueue.takeFirst()},
                                     {QStringLiteral("group_id"), groupId}}},
                                   {}, nullptr);
}

void ToFlickrDialog::addedToGroup()
{
    addToGroupDone();
}

void ToFlickrDialog::addToGroupDone()
{
    // The order matters: the id is cleared first, AddToOurGroup sets a new one if photos are left,
    // and only then does finishWhenOrganized look at it. Testing before sending would miss the
    // request about to go out.
    groupAddRequest = 0;
    progressBar->setValue(progressBar->value() + 1);
    AddToOurGroup();
    finishWhenOrganized();
}

// The photoset and the group are filled side by side: "Done" waits for the
// last answer of both, not only for their queues to empty.
void ToFlickrDialog::finishWhenOrganized()
{
    // photosetRequestOpen is needed besides the ids, because the photoset ids keep their value
    // after the last reply and cannot tell that nothing is open any more.
    if (finished || !photosetQueue.isEmpty() || !groupQueue.isEmpty() || photosetRequestOpen || groupAddRequest != 0)
        return;
    finishUpload();
}

// Turns Cancel into Close: the old connection has to go, or a click would also run cancelUpload
// and reject a finished run. The button's text is more than a label, as closeEvent tests it to see
// whether the run is over.
void ToFlickrDialog::finishUpload()
{
    finished = true;
    disconnect(cancelButton, &QPushButton::clicked, this, &ToFlickrDialog::cancelUpload);
    connect(cancelButton, &QPushButton::clicked, this, &QDialog::accept, Qt::UniqueConnection);
    progressBar->setFormat(tr("Done"));
    progressBar->setValue(progressBar->maximum());
    cancelButton->setText(tr("Close"));
    for (int column : {0, 1})
        grid->itemAtPosition(8, column)->widget()->show();
    activateWindow();
    raise();
}

void ToFlickrDialog::cancelUpload()
{
    progressLabel->hide();
    progressBar->hide();
    // Stops the run in several places: the worker sees the flag through AbortRequested, imageSaved
    // and uploadNext return early, and the ids set to 0 below keep late replies from being
    // handled. The worker itself is waited for in the destructor.
    cancelled = true;
    photosetId.clear();
    currentUploadPath.clear();
    photosetAddRequest = uploadRequest = photosetCreateRequest = 0;
    photosetQueue.clear();
    renderedCount = uploadedCount = 0;
    reject();
}

void ToFlickrDialog::closeEvent(QCloseEvent* event)
{
    // After the run the window just closes. Before that, closing it counts as Cancel; the event is
    // ignored because cancelUpload already ends the dialog through reject().
    if (cancelButton->text() == tr("Close"))
    {
        event->accept();
        return;
    }
    cancelUpload();
    event->ignore();
}

void ToFlickrDialog::stopWorker()
{
    if (!worker)
        return;
    // Delegate calls the worker still queues find no dialog once it is gone.
    while (!worker->wait(20))
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Has to follow the wait, when the worker can post nothing more. The thread object goes last,
    // since destroying a QThread that still runs would bring the program down.
    QCoreApplication::removePostedEvents(this);
    worker.reset();
}

} // namespace amplon
