/*
 * Runs the chooser of one overlay kind: it loads the textures in the background, shows the current
 * one and turns the popup's choices into overlay text for its own listeners. init has to run
 * before any texture can be shown, and a request made during the load waits for its end. After
 * that a choice travels from the popup through OnTextureSelected, which shows it and reports its
 * text, while setTexture goes the other way and reports nothing. Opening and closing the popup
 * bracket a parameter preview, which is then accepted or taken back.
 */
#include "TextureSwitchControl.h"

#include "BackgroundComputation.h"
#include "EditWindowServices.h"
#include "SingleLayer.h"
#include "TextureLibrary.h"
#include "TextureSwitchPopup.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

TextureSwitchControl::TextureSwitchControl(int key, const QString& toolTip, const QString& kindName,
                                           EditWindowServices* window)
    : key_(key), kindName_(kindName), window_(window)
{
    setObjectName(QStringLiteral("textureSwitchControl") + kindName);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    button_ = new QWidget(this);
    button_->setObjectName(QStringLiteral("textureSwitchButton"));
    button_->setMinimumHeight(120);
    button_->setContentsMargins(0, 0, 0, 0);
    button_->setToolTip(toolTip);
    auto* column = new QVBoxLayout(button_);
    column->setContentsMargins(5, 5, 5, 5);
    iconLabel_ = new QLabel(tr("Icon"), button_);
    iconLabel_->setObjectName(QStringLiteral("textureSwitchIcon"));
    iconLabel_->setAlignment(Qt::AlignCenter);
    QPixmap empty(100, 100);
    empty.fill(Qt::transparent);
    iconLabel_->setPixmap(empty);
    iconLabel_->setFixedSize(100, 100);
    column->addWidget(iconLabel_, 0, Qt::AlignHCenter);
    auto* row = new QHBoxLayout;
    nameLabel_ = new QLabel(button_);
    nameLabel_->setFixedWidth(100);
    handleLabel_ = new QLabel(button_);
    handleLabel_->setObjectName(QStringLiteral("textureSwitchHandle"));
    handleLabel_->setFixedSize(17, 9);
    handleLabel_->setPixmap(QPixmap(QStringLiteral(":/res/D-Arrow-Side-Passive.png")));
    row->addWidget(nameLabel_, 1, Qt::AlignLeft);
    row->addWidget(handleLabel_, 0, Qt::AlignRight | Qt::AlignBottom);
    column->addLayout(row);
    layout->addWidget(button_);

    popup_ = new TextureSwitchPopup(this, key, kindName);
    popup_->setObjectName(QStringLiteral("textureSwitchPopup") + kindName);
    popup_->hide();
    connect(popup_, &TextureSwitchPopup::TextureSelected, this, &TextureSwitchControl::OnTextureSelected);
    connect(popup_, &TextureSwitchPopup::popupOpen, this, &TextureSwitchControl::onPopupOpen);
    connect(popup_, &TextureSwitchPopup::popupClosed, this, &TextureSwitchControl::onPopupClosed);
    connect(popup_, &TextureSwitchPopup::categoriesUpdated, this,
            [this](const QStringList& categories) { emit categoriesUpdated(key_, categories); });
    connect(popup_, &TextureSwitchPopup::restoreConfig, this, &TextureSwitchControl::restoreConfig);
    connect(popup_, &TextureSwitchPopup::texturePreview, this, &TextureSwitchControl::texturePreview);
    texturesFolder();
}

TextureSwitchControl::~TextureSwitchControl()
{
    // The load's completion step works on this object, so a load still running is cancelled before
    // the object goes.
    if (computeId_ != -1)
        BackgroundComputation::cancel(computeId_);
}

// The window given to the constructor wins over the installed one. Callers test the result for
// null.
EditWindowServices* TextureSwitchControl::window() const
{
    return window_ ? window_ : EditWindowServices::installed();
}

void TextureSwitchControl::init()
{
    // A set computeId_ means a load is running and loaded_ that it has finished; in both cases a
    // further call does nothing.
    if (loaded_ || computeId_ != -1)
        return;
    // The three steps below share these maps. The scanning step uses only local copies of the key,
    // name and folders, so it reads no member while the interface goes on.
    auto factory = std::make_shared<TextureMap>();
    auto user = std::make_shared<TextureMap>();
    const int key = key_;
    const QString kind = kindName_;
    const QString factoryFolder = factoryTextureFolder();
    const QString userFolder = texturesFolder();
    computeId_ = BackgroundComputation::start(
        QStringLiteral("TextureSwitchControl::init"),
        [=](int) {
            scanTextureFolder(*factory, key, factoryFolder, kind, false);
            scanTextureFolder(*user, key, userFolder, kind, true);
        },
        [this, factory, user](int) {
            // Factory textures go in first, so a user texture with the same map key is the one
            // dropped. addTextures empties each map, which leaves the cleanup step nothing to
            // delete. loaded_ is still false here, so the texture the popup selects meanwhile is
            // shown but not reported.
            popup_->addTextures(*factory, false);
            popup_->addTextures(*user, true);
            // Has to be set before the setTexture call below, which would otherwise turn the
            // waiting request away.
            loaded_ = true;
            computeId_ = -1;
            if (pendingSelection_) {
                pendingSelection_ = false;
                setTexture(std::exchange(pendingFile_, QString()), std::exchange(pendingConfig_, QString()));
            }
        },
        [factory, user] {
            // Entries not handed to the popup (a cancelled load) go here.
            qDeleteAll(*factory);
            qDeleteAll(*user);
        });
}

// During a load a new request replaces the one already waiting; if no load was started the request
// is dropped. Marking the texture in the popup sends no signal, so showing a stored layer adds no
// undo step here.
bool TextureSwitchControl::setTexture(const QString& file, const QString& config)
{
    if (!loaded_) {
        if (computeId_ != -1) {
            pendingFile_ = file;
            pendingConfig_ = config;
            pendingSelection_ = true;
        }
        return false;
    }
    if (TextureDef* texture = popup_->findTextureByFile(file)) {
        showTexture(texture, config);
        popup_->selectTexture(texture);
        return true;
    }
    // The broken-picture icon, at the first size it comes in.
    static const QIcon missing(QStringLiteral(":/res/corrupt.png"));
    const QList<QSize> sizes = missing.availableSizes();
    iconLabel_->setPixmap(missing.pixmap(sizes.isEmpty() ? QSize(100, 100) : sizes.first()));
    // A missing file leaves configText_ and the popup's selection as they were.
    hasAlpha_ = false;
    nameLabel_->setText(tr("File Missing"));
    return false;
}

void TextureSwitchControl::showTexture(TextureDef* texture, const QString& config)
{
    iconLabel_->setPixmap(texture->thumbnailPixmap());
    hasAlpha_ = texture->hasAlpha;
    // The popup's choices come with an empty text, so the previous layer text stays until
    // setTexture or setConfigText brings a new one.
    if (!config.isEmpty())
        configText_ = config;
    // Shortened to 80 px to fit the 100 px label; shownName returns this shortened text, not the
    // full name.
    nameLabel_->setText(nameLabel_->fontMetrics().elidedText(texture->name, Qt::ElideRight, 80));
}

QString TextureSwitchControl::shownName() const
{
    return nameLabel_->text();
}

void TextureSwitchControl::setConfigText(const QString& config)
{
    if (!config.isEmpty())
        configText_ = config;
}

// Starts from the texture's own settings under key_ and replaces only the image name:
// "/a/b/leaf.png" becomes "leaf.png".
QString TextureSwitchControl::configTextOf(TextureDef* texture) const
{
    SingleLayer layer;
    layer.fromString(texture->settings.value(key_).toString());
    layer.setFilePath(QFileInfo(texture->imagePath).fileName());
    return layer.toString();
}

TextureDef* TextureSwitchControl::randomTexture()
{
    return popup_->randomTexture();
}

// Null is ignored, so the result of randomTexture can be passed straight in. The popup only marks
// its item, so the choice is reported from here, once.
void TextureSwitchControl::selectTexture(TextureDef* texture)
{
    if (!texture)
        return;
    showTexture(texture, QString());
    popup_->selectTexture(texture);
    emit TextureSelected(key_, configTextOf(texture), true);
}

void TextureSwitchControl::reloadTextures()
{
    popup_->reloadTextures();
}

void TextureSwitchControl::SetValueWithKey(int, QVariant)
{
    // The overlay panel shows textures through setTexture.
}

// Hovering arrives with addUndo false, a click with true, and the flag is passed on unchanged.
void TextureSwitchControl::OnTextureSelected(TextureDef* texture, bool addUndo)
{
    showTexture(texture, QString());
    // The first factory texture is shown while loading, not reported.
    if (loaded_)
        emit TextureSelected(key_, configTextOf(texture), addUndo);
}

void TextureSwitchControl::OnChangeTextureClicked()
{
    popup_->popupAt(button_->mapToGlobal(button_->rect().topLeft()), button_->mapToGlobal(button_->rect().bottomRight()),
                    configText_);
}

void TextureSwitchControl::mousePressEvent(QMouseEvent* event)
{
    // The press that dismisses the popup can reach this control as well; without the pause of 301
    // ms it would open the popup again at once.
    if (loaded_ && event->button() == Qt::LeftButton && !popup_->isOpen() && popup_->msecsSinceClosed() >= 301)
        OnChangeTextureClicked();
}

void TextureSwitchControl::enterEvent(QEvent*)
{
    if (isEnabled())
        handleLabel_->setPixmap(QPixmap(QStringLiteral(":/res/D-Arrow-Side-Hover.png")));
}

void TextureSwitchControl::leaveEvent(QEvent*)
{
    if (isEnabled())
        handleLabel_->setPixmap(QPixmap(QStringLiteral(":/res/D-Arrow-Side-Passive.png")));
}

void TextureSwitchControl::onPopupOpen()
{
    // The state is saved first, before the preview begins and hovering changes the layer.
    // previewRunning_ records whether there was a window to begin a preview on.
    emit saveCurrentState(key_);
    previewRunning_ = false;
    if (EditWindowServices* services = window()) {
        services->beginParameterPreview();
        previewRunning_ = true;
    }
}

void TextureSwitchControl::onPopupClosed(bool accepted)
{
    // The saved state is put back while the preview still runs, and only then is the preview
    // ended. Clearing previewRunning_ keeps a second close notice from ending it twice.
    if (!accepted)
        emit restoreConfig(key_);
    if (!previewRunning_)
        return;
    previewRunning_ = false;
    if (EditWindowServices* services = window()) {
        if (accepted)
            services->acceptParameterPreview();
        else
            services->endParameterPreview();
    }
}
