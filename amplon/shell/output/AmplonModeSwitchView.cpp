/*
 * Keeps three exclusive buttons, their dots and one parameter in step. A click goes through
 * ChangeModeFromUI, which moves the green dot and announces the new mode; a value pushed from
 * outside goes through SetValueWithKey, which moves the check and the dot but emits nothing, so it
 * cannot echo back or add an undo step. The button group holds the state, with the mode codes as
 * its ids.
 */
#include "AmplonModeSwitchView.h"

#include <QButtonGroup>
#include <QHBoxLayout>
#include <QPainter>
#include <QPushButton>

#include "ParameterKeys.h"

namespace amplon {

namespace {

// A dot of 11 x 11 pixels, drawn at the screen's ratio.
QIcon Dot(QColor const& colour)
{
    QIcon icon;
    // One pixmap of 11 pixels and one of 22, so the icon stays sharp on a screen of ratio 2.
    for (int scale : {1, 2})
    {
        QPixmap pixmap(11 * scale, 11 * scale);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(colour.darker(150), scale));
        painter.setBrush(colour);
        painter.drawEllipse(QRectF(scale, scale, 9 * scale, 9 * scale));
        painter.end();
        // Set after painting: the coordinates above are already multiplied by scale, and a ratio
        // set earlier would scale them again.
        pixmap.setDevicePixelRatio(scale);
        icon.addPixmap(pixmap);
    }
    return icon;
}

QIcon const& GreenDot()
{
    // Built on the first call, not at program start, because a QPixmap needs the application
    // object.
    static QIcon const icon = Dot(QColor(60, 190, 70));
    return icon;
}

QIcon const& GreyDot()
{
    static QIcon const icon = Dot(QColor(150, 150, 150));
    return icon;
}

int const modes[] = {keys::RetargetCrop, keys::RetargetWhole, keys::RetargetStretch};

} // namespace

AmplonModeSwitchView::AmplonModeSwitchView() : group(new QButtonGroup(this))
{
    struct Entry
    {
        int code;
        QString caption;
        QString tip;
    };
    Entry const entries[] = {
        {keys::RetargetCrop, tr("Crop && Resize"), tr("Resize the image inside the crop rectangle to the output dimensions")},
        {keys::RetargetWhole, tr("Resize"), tr("Resize the image proportionally to fit inside the document size")},
        {keys::RetargetStretch, tr("Stretch"), tr("Stretch the image to fit the output dimensions")},
    };
    auto* layout = new QHBoxLayout(this);
    layout->setSpacing(2);
    layout->setContentsMargins(0, 0, 0, 0);
    for (Entry const& e : entries)
    {
        auto* b = new QPushButton(e.caption, this);
        b->setToolTip(e.tip);
        b->setCheckable(true);
        b->setIcon(GreyDot());
        group->addButton(b, e.code);
        layout->addWidget(b);
    }
    group->setExclusive(true);
    group->button(keys::RetargetWhole)->setChecked(true);
    group->button(keys::RetargetWhole)->setIcon(GreenDot());
    // idClicked answers the user's clicks only, so setChecked() in SetValueWithKey does not come
    // back through here.
    connect(group, &QButtonGroup::idClicked, this, &AmplonModeSwitchView::ChangeModeFromUI);
}

QVector<int> AmplonModeSwitchView::GetParameterKeys() const
{
    return {keys::RetargetMethod};
}

int AmplonModeSwitchView::mode() const
{
    return group->checkedId();
}

QAbstractButton* AmplonModeSwitchView::button(int code) const
{
    return group->button(code);
}

void AmplonModeSwitchView::showChecked(int id)
{
    for (int code : modes)
        group->button(code)->setIcon(code == id ? GreenDot() : GreyDot());
}

void AmplonModeSwitchView::ChangeModeFromUI(int id)
{
    showChecked(id);
    emit ModeChanged(id);
    emit ValueChanged(keys::RetargetMethod, QVariant(id));
    // Comes last, when listeners already have the new value.
    emit AddUndoStep();
}

void AmplonModeSwitchView::SetValueWithKey(int key, QVariant value)
{
    if (key != keys::RetargetMethod)
        return;
    int const id = value.toInt();
    // A code of no mode keeps the one shown.
    if (!group->button(id))
        return;
    group->button(id)->setChecked(true);
    showChecked(id);
}

void AmplonModeSwitchView::ModeRequested()
{
    emit ModeReport(group->checkedId());
}

QSize AmplonModeSwitchView::sizeHint() const
{
    QLayout const* l = layout();
    int const margin = l->contentsMargins().left();
    // Leaves spare room beside the buttons: with a crop button 90 wide, a layout hint of 250,
    // spacing 2 and no margins, the width is 30 + 250 + 8 = 288.
    return QSize(group->button(keys::RetargetCrop)->sizeHint().width() / 3 + l->sizeHint().width() + 4 * l->spacing() +
                     2 * margin,
                 l->sizeHint().height());
}

} // namespace amplon
