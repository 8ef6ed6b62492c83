/*
 * Turns colour labels, numbered 0 to 5, into names, colours and icons, and wraps a RotatorButton
 * in a tool button that shows one label. The static functions share one list of English names and
 * one icon set made on first use. The button keeps no label of its own: clicks, menu requests and
 * setColorLabel go to the rotator, whose signals come back through onValueChanged and onClicked as
 * typed label signals.
 */
#include "ColorLabelPicker.h"

#include "RotatorButton.h"
#include "WindowUtils.h"

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QPainter>
#include <QStringList>
#include <QWindow>

namespace {

const QStringList& names()
{
    // Starts at label 1, since Unset has no name, so the conversions shift by one and the order
    // must follow the enum.
    static const QStringList english{QStringLiteral("Red"), QStringLiteral("Yellow"), QStringLiteral("Green"),
                                     QStringLiteral("Blue"), QStringLiteral("Purple")};
    return english;
}

struct LabelIcons
{
    QIcon large[6];
    QIcon small[6];
};

LabelIcons*& icons()
{
    static LabelIcons* made = nullptr;
    return made;
}

// A rounded square in the label's colour; the unset square is an outline.
QIcon drawSquare(int label, int size)
{
    QIcon icon;
    // One icon carries two pixmaps: for size 20 they are 20 and 40 pixels square, both drawn in
    // the same 20-unit coordinates.
    for (const int scale : {1, 2}) {
        QPixmap pixmap(size * scale, size * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(scale, scale);
        // The half-unit inset puts the 1-unit pen on whole pixels: at size 20 the square runs from
        // 2.5 to 17.5 and its border from 2 to 18.
        const QRectF square = QRectF(0, 0, size, size).adjusted(2.5, 2.5, -2.5, -2.5);
        const QColor colour = ColorLabelPicker::colorLabelColor(label);
        if (colour.isValid()) {
            painter.setPen(QPen(colour.darker(140), 1));
            painter.setBrush(colour);
        } else {
            painter.setPen(QPen(QColor(0x77, 0x77, 0x77), 1));
            painter.setBrush(Qt::NoBrush);
        }
        painter.drawRoundedRect(square, 2, 2);
        painter.end();
        // Set after painting: a painter opened on a pixmap of ratio 2 scales by itself, which
        // would multiply with the scale above.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

} // namespace

ColorLabelPicker::ColorLabelPicker(QWidget* parent)
    : QToolButton(parent)
    , rotator_(new RotatorButton(this))
{
    // Labels travel in queued signals too.
    qRegisterMetaType<ColorLabelPicker::ColorLabel>("ColorLabelPicker::ColorLabel");
    setAutoRaise(true);
    setIconSize(QSize(20, 20));
    setFixedSize(24, 24);
    connect(this, &QToolButton::clicked, rotator_, &RotatorButton::click);
    connect(rotator_, &RotatorButton::valueChanged, this, &ColorLabelPicker::onValueChanged);
    connect(rotator_, &RotatorButton::clicked, this, &ColorLabelPicker::onClicked);
    connect(rotator_, &RotatorButton::changeIcon, this, [this](const QIcon& icon) { setIcon(icon); });
    // The window handle is null until the native window has been created; a picker built before
    // that uses ratio 1.
    const QWindow* window = parent && parent->window() ? parent->window()->windowHandle() : nullptr;
    addItems(rotator_, window ? window->devicePixelRatio() : 1.0);
}

int ColorLabelPicker::colorLabelFromString(const QString& text)
{
    // indexOf gives -1 for an unknown text, which becomes 0, Unset; "Green" at index 2 becomes 3.
    return names().indexOf(text) + 1;
}

QString ColorLabelPicker::colorLabelName(int label)
{
    return label >= 1 && label <= 5 ? names().at(label - 1) : QString();
}

QString ColorLabelPicker::colorLabelDisplayName(int label)
{
    // The macro just marks the texts; the lookup happens at each call, so the result follows the
    // translators installed at that time.
    static const char* const display[] = {QT_TRANSLATE_NOOP("ColorLabelPicker", "Unset"),
                                          QT_TRANSLATE_NOOP("ColorLabelPicker", "Red"),
                                          QT_TRANSLATE_NOOP("ColorLabelPicker", "Yellow"),
                                          QT_TRANSLATE_NOOP("ColorLabelPicker", "Green"),
                                          QT_TRANSLATE_NOOP("ColorLabelPicker", "Blue"),
                                          QT_TRANSLATE_NOOP("ColorLabelPicker", "Purple")};
    return QCoreApplication::translate("ColorLabelPicker", label >= 0 && label <= 5 ? display[label] : "");
}

QColor ColorLabelPicker::colorLabelColor(int label)
{
    switch (label) {
    case ColorLabelRed:
        return QColor(240, 48, 48);
    case ColorLabelYellow:
        return QColor(240, 240, 48);
    case ColorLabelGreen:
        return QColor(48, 240, 48);
    case ColorLabelBlue:
        return QColor(152, 220, 251);
    case ColorLabelPurple:
        return QColor(144, 48, 240);
    default:
        return QColor();
    }
}

void ColorLabelPicker::initIcons()
{
    // Pixmaps need the GUI application, so the first call must come after it exists and on its
    // thread.
    if (icons())
        return;
    auto* made = new LabelIcons;
    for (int label = 0; label <= 5; ++label) {
        made->large[label] = drawSquare(label, 20);
        made->small[label] = drawSquare(label, 12);
    }
    // Kept for the rest of the run.
    icons() = made;
}

QIcon ColorLabelPicker::colorLabelIcon(int label, bool small)
{
    initIcons();
    // Unlike the name and colour functions, this answers an unknown label with a picture, the
    // unset outline.
    if (label < 0 || label > 5)
        label = 0;
    return small ? icons()->small[label] : icons()->large[label];
}

void ColorLabelPicker::addItems(RotatorButton* rotator, qreal devicePixelRatio)
{
    initIcons();
    for (int label = ColorLabelUnset; label <= ColorLabelPurple; ++label)
        rotator->addItem(colorLabelDisplayName(label), colorLabelIcon(label, false), colorLabelIcon(label, true), label,
                         devicePixelRatio);
}

ColorLabelPicker::ColorLabel ColorLabelPicker::colorLabel() const
{
    return ColorLabel(rotator_->value());
}

void ColorLabelPicker::setReadOnly(bool readOnly)
{
    rotator_->setReadOnly(readOnly);
}

void ColorLabelPicker::setNotifyUnchanged(bool notify)
{
    rotator_->setNotifyUnchanged(notify);
}

void ColorLabelPicker::setColorLabel(ColorLabel colorLabel)
{
    // The enum can hold a value cast from any int, so 6 or -1 is stopped before it reaches the
    // rotator.
    if (colorLabel < ColorLabelUnset || colorLabel > ColorLabelPurple)
        return;
    rotator_->setValue(colorLabel);
}

void ColorLabelPicker::onValueChanged(int value)
{
    emit colorLabelChanged(ColorLabel(value));
}

void ColorLabelPicker::onClicked(int value)
{
    emit clicked(ColorLabel(value));
}

void ColorLabelPicker::contextMenuEvent(QContextMenuEvent* event)
{
    rotator_->showMenu(this, nearestPointOnAScreen(event->globalPos()));
}
