/*
 * Builds the block of text and icons laid over a preview image and paints it from a ready-made
 * pixmap. Changes of index, fields, state or model data lead to updateText, which sets the label's
 * text, resizes, has renderPixmap draw outlined text and icons into m_rendered, and emits
 * needsUpdate. Empty text means that nothing is painted, which is how hiding, the brief state's
 * timeout and an invalid index work. Icons come from a per-process cache, with drawn substitutes
 * where no picture loads.
 */
#include "InfoOverlay.h"

#include "ColorLabelPicker.h"
#include "MediaItemsModel.h"
#include "StyleManager.h"

#include <QAbstractItemModel>
#include <QItemSelectionModel>
#include <QPainter>
#include <QPainterPath>
#include <QTextDocument>
#include <QTimer>

#include <cmath>

namespace {

constexpr int kIconSize = 20;
constexpr int kMinimumIconWidth = 200;
const QSet<int> kIconRoles = {InfoOverlay::kRatingRole, InfoOverlay::kColorLabelRole, InfoOverlay::kFlagRole};

QColor styleColour(const QString& name, const QColor& fallback)
{
    // The fallback serves when there is no style manager or its colour is invalid, so callers get
    // a usable colour either way.
    const QColor styled = StyleManager::instance() ? StyleManager::instance()->color(name) : QColor();
    return styled.isValid() ? styled : fallback;
}

enum class Icon { StarOff, StarOn, FlagUnset, FlagPick, FlagReject, Square };

// Stand-ins for the shipped pictures where the image folder is not set up:
// 20 x 20 logical pixels.
QPixmap drawnIcon(Icon kind, int label, bool dense)
{
    const qreal ratio = dense ? 2 : 1;
    // Dense icons get 40 x 40 device pixels instead of 20 x 20; with the ratio set, the drawing
    // below keeps to logical coordinates.
    QPixmap pixmap(int(kIconSize * ratio), int(kIconSize * ratio));
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor light(0xd8, 0xd8, 0xd8);
    switch (kind) {
    case Icon::StarOff:
    case Icon::StarOn: {
        QPainterPath star;
        // Ten corners 36 degrees apart, alternating between radius 8 and 3.5. Corner 0 is at 90
        // degrees, (10, 2.5), the top tip; the sine is subtracted because y grows downwards.
        for (int i = 0; i < 10; ++i) {
            const double r = i % 2 ? 3.5 : 8.0;
            const double a = M_PI / 2 + i * M_PI / 5;
            const QPointF p(10 + r * std::cos(a), 10.5 - r * std::sin(a));
            i ? star.lineTo(p) : star.moveTo(p);
        }
        star.closeSubpath();
        painter.setPen(QPen(light, 1));
        painter.setBrush(kind == Icon::StarOn ? QBrush(light) : Qt::NoBrush);
        painter.drawPath(star);
        break;
    }
    case Icon::FlagUnset:
    case Icon::FlagPick:
    case Icon::FlagReject: {
        const QColor ink = kind == Icon::FlagPick ? QColor(0xf0, 0xf0, 0xf0)
                           : kind == Icon::FlagReject ? QColor(0xd0, 0x40, 0x40) : QColor(0x80, 0x80, 0x80);
        painter.setPen(QPen(ink, 1.5));
        painter.drawLine(QPointF(5, 3), QPointF(5, 17));
        painter.setBrush(kind == Icon::FlagUnset ? QBrush(Qt::NoBrush) : QBrush(ink));
        painter.drawPolygon(QPolygonF({QPointF(5, 3), QPointF(15, 6), QPointF(5, 10)}));
        break;
    }
    case Icon::Square: {
        static const QColor colours[] = {QColor(0x80, 0x80, 0x80), QColor(0xe0, 0x40, 0x40), QColor(0xe8, 0xd0, 0x40),
                                         QColor(0x50, 0xc0, 0x50), QColor(0x40, 0x80, 0xe0), QColor(0xa0, 0x50, 0xd0)};
        // label indexes the table directly, so it has to be 0 to 5; 0 is drawn as an outline
        // without fill.
        painter.setPen(QPen(colours[label], 1));
        painter.setBrush(label ? QBrush(colours[label]) : QBrush(Qt::NoBrush));
        painter.drawRect(QRectF(4.5, 4.5, 11, 11));
        break;
    }
    }
    painter.end();
    return pixmap;
}

QString shippedName(Icon kind)
{
    switch (kind) {
    case Icon::StarOff:
        return QStringLiteral("star-off");
    case Icon::StarOn:
        return QStringLiteral("star-on");
    case Icon::FlagUnset:
        return QStringLiteral("flag-unset");
    case Icon::FlagPick:
        return QStringLiteral("flag-on");
    case Icon::FlagReject:
        return QStringLiteral("flag-off");
    case Icon::Square:
        break;
    }
    return QString();
}

// The overlay's icons: the shipped pictures of the style's image folder,
// the colour squares every label control shows; made once per process (the
// folder is set up before any window shows).
QPixmap icon(Icon kind, int label, bool dense)
{
    static QHash<QString, QPixmap> loaded;
    // Label and density are part of the key because they change the picture: a dense lit star is
    // "1-0-1".
    const QString key = QStringLiteral("%1-%2-%3").arg(int(kind)).arg(label).arg(dense);
    auto found = loaded.constFind(key);
    if (found != loaded.constEnd())
        return *found;
    const qreal ratio = dense ? 2 : 1;
    QPixmap pixmap;
    if (kind == Icon::Square) {
        pixmap = ColorLabelPicker::colorLabelIcon(label, false).pixmap(QSize(kIconSize, kIconSize) * ratio);
        pixmap.setDevicePixelRatio(ratio);
    } else {
        pixmap.load(QStringLiteral("res:%1-20x20%2.png").arg(shippedName(kind), dense ? QStringLiteral("@2x") : QString()));
        if (!pixmap.isNull())
            pixmap.setDevicePixelRatio(ratio);
    }
    if (pixmap.isNull())
        pixmap = drawnIcon(kind, label, dense);
    loaded.insert(key, pixmap);
    return pixmap;
}

}  // namespace

InfoOverlay::InfoOverlay(QWidget* parent) : QLabel(parent)
{
    setObjectName(QStringLiteral("InfoOverlay"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setTextFormat(Qt::RichText);
    m_hideTimer = new QTimer(this);
    m_hideTimer->setSingleShot(true);
    m_hideTimer->setInterval(kBriefTime);
    connect(m_hideTimer, &QTimer::timeout, this, &InfoOverlay::onHideTimeout);
}

QString InfoOverlay::displayStateText(int state)
{
    switch (state) {
    case InfoOverlayShownBriefly:
        return tr("Info Overlay Shown Briefly");
    case InfoOverlayShown:
        return tr("Info Overlay Shown");
    default:
        return tr("Info Overlay Hidden");
    }
}

QString InfoOverlay::overlayText(const QModelIndex& index, const QList<int>& fields)
{
    if (!index.isValid())
        return QString();
    QStringList lines;
    for (int role : fields) {
        if (kIconRoles.contains(role))
            continue;  // drawn as icons
        // The value goes into rich text, so something like "a<b" must not be read as markup. Empty
        // values are left out, and the first that remains becomes the large heading line.
        const QString value = index.data(role).toString().toHtmlEscaped();
        if (!value.isEmpty())
            lines << value;
    }
    if (lines.isEmpty())
        return QString();
    QString text = QStringLiteral("<span style='font-size: 24px'>%1<br /></span>\n").arg(lines.takeFirst());
    if (!lines.isEmpty())
        text += QStringLiteral("<span style='font-size: 18px'>%1<br />\n</span>").arg(lines.join(QStringLiteral("<br />\n")));
    return text;
}

void InfoOverlay::setModel(QAbstractItemModel* model)
{
    if (m_model)
        disconnect(m_model, nullptr, this, nullptr);
    m_model = model;
    if (model)
        connect(model, &QAbstractItemModel::dataChanged, this, &InfoOverlay::onDataChanged);
}

void InfoOverlay::setIndex(const QModelIndex& index)
{
    m_index = index;
    updateText();
}

void InfoOverlay::setFields(const QList<int>& fields)
{
    m_fields = fields;
    // The list keeps the order of lines and icons, the set answers whether a role is shown; both
    // have to change together.
    m_fieldSet = QSet<int>(fields.begin(), fields.end());
    if (m_model)
        updateText();
}

void InfoOverlay::setActive(bool active)
{
    if (active == m_active)
        return;
    // Set before updateText, which returns at once while m_active is false. Going inactive just
    // stops the timer, so the text stays as it was.
    m_active = active;
    if (active)
        updateText();
    else
        m_hideTimer->stop();
}

bool InfoOverlay::hasIconField() const
{
    for (int role : kIconRoles) {
        if (m_fieldSet.contains(role))
            return true;
    }
    return false;
}

void InfoOverlay::updateText()
{
    if (!m_model || m_displayState == InfoOverlayHidden || !m_active)
        return;
    QString text;
    if (m_index.isValid()) {
        // The browser's model words each field as every other view does
        // (dimensions, times, exposure); a plain model gives its texts.
        auto* items = qobject_cast<const MediaItemsModel*>(m_index.model());
        text = items ? items->toolTipFor(m_index, m_fields, true) : overlayText(m_index, m_fields);
        if (hasIconField()) {
            // Room for the icon row under the text.
            if (!text.isEmpty())
                text += QStringLiteral("\n");
            // This newline also keeps the text non-empty when no field has a value, so paintEvent
            // still draws the icons.
            text += QStringLiteral("\n");
            setMinimumWidth(kMinimumIconWidth);
        } else {
            setMinimumWidth(0);
        }
    }
    // The text comes first because sizeHint and renderPixmap both read it.
    setText(text);
    resize(sizeHint());
    renderPixmap();
    // Starting a running timer begins its period anew, so an update in the brief state gives the
    // block its full time again.
    if (m_displayState == InfoOverlayShownBriefly)
        m_hideTimer->start();
    else
        m_hideTimer->stop();
    emit needsUpdate();
}

void InfoOverlay::renderPixmap()
{
    QTextDocument document;
    document.setDefaultFont(font());
    const QString html = QStringLiteral("<font color='%1'>%2</font>");
    document.setHtml(html.arg(QStringLiteral("#000000"), text()));
    // The drawn text and its outline decide the width; the label's own
    // measure leaves out the document's margins and clipped the last letter.
    const QSize drawn(int(std::ceil(document.idealWidth())) + 2, int(std::ceil(document.size().height())) + 2);
    const QSize logical = sizeHint().expandedTo(drawn);
    // Device sizes are rounded: 200 x 61 logical at ratio 1.5 gives 300 x 92. The minimum of 1 x 1
    // avoids a null pixmap, on which a painter cannot start.
    const QSize device(int(std::round(logical.width() * m_devicePixelRatio)),
                       int(std::round(logical.height() * m_devicePixelRatio)));
    m_rendered = QPixmap(device.expandedTo(QSize(1, 1)));
    m_rendered.setDevicePixelRatio(m_devicePixelRatio);
    m_rendered.fill(Qt::transparent);
    QPainter painter(&m_rendered);
    painter.setRenderHint(QPainter::Antialiasing);
    // A one-pixel dark outline keeps the text legible over any image.
    document.setHtml(html.arg(styleColour(QStringLiteral("COLOR5"), QColor(0x1d, 0x1d, 0x1d)).name(), text()));
    // The text is drawn at its eight neighbouring positions; the fill has to come last, or the
    // outline would cover it.
    for (const QPoint& offset :
         {QPoint(-1, -1), QPoint(-1, 0), QPoint(-1, 1), QPoint(0, -1), QPoint(0, 1), QPoint(1, -1), QPoint(1, 0), QPoint(1, 1)}) {
        painter.save();
        painter.translate(offset);
        document.drawContents(&painter);
        painter.restore();
    }
    document.setHtml(html.arg(styleColour(QStringLiteral("Text"), QColor(0xd8, 0xd8, 0xd8)).name(), text()));
    document.drawContents(&painter);
    m_iconPositions.clear();
    if (!m_fields.isEmpty() && hasIconField())
        drawIcons(painter);
}

void InfoOverlay::drawIcons(QPainter& painter)
{
    const bool dense = m_devicePixelRatio != 1.0;
    const QPixmap unsetFlag = icon(Icon::FlagUnset, 0, dense);
    const double ratio = m_devicePixelRatio;
    // The icon row ends four logical pixels above the lower edge. A pixmap 120 device pixels high
    // at ratio 2 is 60 high, so a flag of height 20 starts at 60 - 20 - 4 = 36.
    const int y = int(m_rendered.height() / ratio - unsetFlag.height() / unsetFlag.devicePixelRatio() - 4);
    int x = 4;
    const auto place = [&](const QPixmap& pixmap, int advance) {
        painter.drawPixmap(x, y, pixmap);
        m_iconPositions.append(QPoint(x, y));
        // advance is in device pixels, hence the division. With 40-pixel stars at ratio 2, five
        // stars stand at x = 4, 24, 44, 64 and 84; x ends at 104, and the gap of 8 starts the next
        // field at 112.
        x = int(x + advance / pixmap.devicePixelRatio());
    };
    for (int role : qAsConst(m_fields)) {
        if (!kIconRoles.contains(role))
            continue;
        const QVariant value = m_index.data(role);
        if (role == kRatingRole) {
            const int rating = value.toInt();
            // A rating of 3 gives three lit stars and two unlit ones; a missing value counts as 0.
            for (int i = 0; i < rating; ++i) {
                const QPixmap star = icon(Icon::StarOn, 0, dense);
                place(star, star.width());
            }
            for (int i = rating; i < 5; ++i) {
                const QPixmap star = icon(Icon::StarOff, 0, dense);
                place(star, star.width());
            }
        } else if (role == kColorLabelRole) {
            const int label = ColorLabelPicker::colorLabelFromString(value.toString());
            // The advance comes from a fixed picture, not the one drawn, so later icons keep their
            // place whatever the value is.
            place(icon(Icon::Square, label, dense), icon(Icon::Square, 0, dense).width());
        } else {
            const int flag = value.toInt();
            // 1 is picked and 2 rejected; other values, a missing one included, show the unset
            // flag.
            const Icon kind = flag == 1 ? Icon::FlagPick : flag == 2 ? Icon::FlagReject : Icon::FlagUnset;
            place(icon(kind, 0, dense), icon(Icon::FlagReject, 0, dense).width());
        }
        x += 8;
    }
}

void InfoOverlay::onHideTimeout()
{
    // The display state stays brief, so the next updateText shows the block again.
    setText(QString());
    resize(sizeHint());
    emit needsUpdate();
}

void InfoOverlay::setDisplayState(InfoOverlay::DisplayState displayState)
{
    // An unchanged state emits nothing, so a listener that sets the same state in reply cannot
    // start a loop.
    if (displayState == m_displayState)
        return;
    // Stored before updateText, which reads it. The timer is stopped so that a pending brief
    // timeout cannot clear the text of the lasting state.
    m_displayState = displayState;
    m_hideTimer->stop();
    if (displayState == InfoOverlayHidden) {
        setText(QString());
        resize(sizeHint());
        emit needsUpdate();
    } else if (m_model) {
        updateText();
    }
    emit displayStateChanged(displayState);
}

void InfoOverlay::setDevicePixelRatio(double devicePixelRatio)
{
    if (devicePixelRatio == m_devicePixelRatio)
        return;
    m_devicePixelRatio = devicePixelRatio;
    // Rendered anew without updateText, so a block that has timed out stays away and the brief
    // period is not restarted.
    resize(sizeHint());
    renderPixmap();
    emit needsUpdate();
}

bool InfoOverlay::refreshesFor(const QVector<int>& roles) const
{
    // Qt's dataChanged uses an empty role list to say that any role may have changed.
    if (roles.isEmpty())
        return true;
    for (int role : roles) {
        if (m_fieldSet.contains(role))
            return true;
    }
    // The file-name line carries the copy name.
    return roles.contains(263) && m_fieldSet.contains(258);
}

void InfoOverlay::onDataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QVector<int>& roles)
{
    // In the brief state a change does not bring the block back.
    if (m_displayState != InfoOverlayShown || !m_index.isValid())
        return;
    // Rows are compared under the same parent, and columns are ignored: a change to rows 3 to 7
    // concerns an index in row 5 whatever its column.
    if (m_index.parent() != topLeft.parent() || m_index.row() < topLeft.row() || m_index.row() > bottomRight.row())
        return;
    if (refreshesFor(roles))
        updateText();
}

void InfoOverlay::setCropAndRotateControl(QObject* control)
{
    if (!control)
        return;
    // The tool lives above this library: its signal is reached by name.
    connect(control, SIGNAL(AddUndoStep(QVariant)), this, SLOT(onCropAndRotateHappened()));
}

void InfoOverlay::onCropAndRotateHappened()
{
    if (m_displayState != InfoOverlayShown || !m_index.isValid())
        return;
    // Only the overlay of the image being cropped follows.
    auto* items = qobject_cast<MediaItemsModel*>(m_model);
    if (items && items->selectionModel() && items->selectionModel()->currentIndex() != QModelIndex(m_index))
        return;
    // Passes the same filter as a model change: the text is rebuilt only if role 267 is among the
    // fields.
    if (refreshesFor({267}))
        updateText();
}

void InfoOverlay::paintEvent(QPaintEvent*)
{
    if (text().isEmpty())
        return;
    QPainter painter(this);
    painter.drawPixmap(0, 0, m_rendered);
}
