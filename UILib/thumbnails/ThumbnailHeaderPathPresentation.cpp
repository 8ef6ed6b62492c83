/*
 * Shows a folder or collection as an icon followed by its path. The pixmaps are loaded once, by
 * the first header made, and shared by the later ones. createContents builds the row, and setValue
 * then works out from the text which icon and which path to show, so the row has to exist first.
 */
#include "ThumbnailHeaderPathPresentation.h"

#include "ClickableGraphicsWidget.h"
#include "HiDpiPixmap.h"
#include "PathGraphicsWidget.h"
#include "VirtualPath.h"

#include <QGraphicsLinearLayout>

namespace {

struct PathPixmaps
{
    QPixmap folder;
    QPixmap collection;
    QPixmap smartCollection;
    QPixmap separator;
};

// Built on first use and not at program start, because a QPixmap needs the application object to
// exist.
PathPixmaps& pixmaps()
{
    static PathPixmaps shared;
    return shared;
}

}  // namespace

ThumbnailHeaderPathPresentation::ThumbnailHeaderPathPresentation(QGraphicsItem* parent)
    : ThumbnailHeaderPresentation(parent)
{
    loadPixmaps();
}

void ThumbnailHeaderPathPresentation::loadPixmaps()
{
    static bool loaded = false;
    if (loaded)
        return;
    loaded = true;
    PathPixmaps& shared = pixmaps();
    const QPixmap folder = loadHiDpiPixmap(QStringLiteral("res:folder.png"));
    // Scaled in device pixels, so the icon stays sharp: at a ratio of 2 it is 40 pixels wide and
    // still takes up 20 on screen once the ratio is set again. A null pixmap is passed on
    // unscaled.
    const int side = qRound(20 * folder.devicePixelRatio());
    shared.folder = folder.isNull() ? folder : folder.scaled(side, side, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    shared.folder.setDevicePixelRatio(folder.devicePixelRatio());
    shared.collection = loadHiDpiPixmap(QStringLiteral("res:collection.png"));
    shared.smartCollection = loadHiDpiPixmap(QStringLiteral("res:smart_collection.png"));
    shared.separator = loadHiDpiPixmap(QStringLiteral("res:R-Arrow-Side-Passive.png"));
}

void ThumbnailHeaderPathPresentation::createContents()
{
    auto* layout = new QGraphicsLinearLayout(Qt::Horizontal);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_icon = makeLabel(true);
    m_icon->setPixmap(pixmaps().folder);
    layout->addItem(m_icon);
    layout->setItemSpacing(0, 12);
    m_path = new PathGraphicsWidget(this);
    m_path->setFont(presentationFont());
    m_path->setColor(textColor());
    m_path->setPixmap(pixmaps().separator);
    layout->addItem(m_path);
    // The path gets almost all of the spare width, 100 parts against 1 for the empty stretch at
    // the end.
    layout->setStretchFactor(m_path, 100);
    layout->addStretch(1);
    setLayout(layout);
}

// Text that starts with the collection scheme is parsed and shown as its fragments joined by
// slashes; other text is taken as a folder path unchanged. A valid path whose data is a query gets
// the smart collection icon, while one that does not parse keeps the plain collection icon.
void ThumbnailHeaderPathPresentation::setValue(int, int, const QVariant& value)
{
    static const QString prefix = VirtualPath::schemeString(VirtualPath::CollectionScheme) + QLatin1Char(':');
    QString text = value.toString();
    m_iconKind = Icon::Folder;
    if (text.startsWith(prefix)) {
        const VirtualPath path(text);
        text = path.fragments().join(QLatin1Char('/'));
        m_iconKind = path.isValid() && path.data().kind() == VirtualPath::Data::QueryData ? Icon::SmartCollection
                                                                                          : Icon::Collection;
    }
    if (m_icon)
        m_icon->setPixmap(m_iconKind == Icon::Folder       ? pixmaps().folder
                          : m_iconKind == Icon::Collection ? pixmaps().collection
                                                           : pixmaps().smartCollection);
    if (m_path)
        m_path->setPath(text);
}

QString ThumbnailHeaderPathPresentation::path() const
{
    return m_path ? m_path->path() : QString();
}
