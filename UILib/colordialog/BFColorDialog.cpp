/*
 * Joins a field, a strip and a panel of fields into one colour dialog whose current colour lives
 * in the panel. A drag on the strip sends the dominant value to the field and the full colour to
 * the panel. A drag on the field goes to the strip first, which combines it with its own value and
 * passes the colour on to the panel. The panel's currentColorChanged sets both pickers, whose
 * setCurrentColor slots emit nothing, so the circle ends there. done() settles the result that
 * getColor and selectedColor report.
 */
#include "BFColorDialog.h"

#include "BFColorLuminancePicker.h"
#include "BFColorPicker.h"
#include "BFColorShower.h"
#include "SharedSettings.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kComponentKey = QStringLiteral("Color Picker Component Id");
bool g_cmykFieldsShown = false;

} // namespace

void BFColorDialog::setCmykFieldsShown(bool shown)
{
    // Read only while a dialog is being constructed, so a later change does not reach a dialog
    // that already exists.
    g_cmykFieldsShown = shown;
}

bool BFColorDialog::cmykFieldsShown()
{
    return g_cmykFieldsShown;
}

BFColorDialog::BFColorDialog(const QColor& initial, QWidget* parent) : BFColorDialog(BFColor(initial), parent) {}

BFColorDialog::BFColorDialog(const BFColor& initial, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint)
{
    qRegisterMetaType<BFColorComponentValue>();
    setObjectName(QStringLiteral("BFColorDialog"));
    setSizeGripEnabled(false);
    setWindowTitle(tr("Select Color"));

    auto* top = new QHBoxLayout(this);
    top->setSizeConstraint(QLayout::SetFixedSize);
    top->setContentsMargins(10, 5, 10, 10);
    // A layout reports a negative spacing when the style gives no single value; the style's pixel
    // metric stands in for it.
    const int s = top->spacing() < 0 ? style()->pixelMetric(QStyle::PM_LayoutHorizontalSpacing) : top->spacing();
    auto* pickers = new QHBoxLayout;
    pickers->addSpacing(s / 2);
    m_field = new BFColorPicker(this);
    m_field->setObjectName(QStringLiteral("colorField"));
    m_field->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    // The frame style has to be set first, because sizeHint adds the frame width on both sides: a
    // 1-pixel frame gives 300 + 2 = 302.
    m_field->setFixedSize(m_field->sizeHint());
    pickers->addWidget(m_field);
    pickers->addSpacing(s / 2);
    m_strip = new BFColorLuminancePicker(this);
    m_strip->setObjectName(QStringLiteral("colorStrip"));
    m_strip->setFixedSize(30, 300);
    pickers->addWidget(m_strip);
    pickers->addStretch(1);
    top->addLayout(pickers);

    m_panel = new BFColorShower(this, initial, g_cmykFieldsShown);
    m_panel->setObjectName(QStringLiteral("colorPanel"));

    // All connections are made before the panel gets its component and colour below; signals sent
    // earlier would miss the pickers.
    connect(m_strip, &BFColorLuminancePicker::newColor, m_panel, &BFColorShower::setColor);
    connect(m_panel, &BFColorShower::DominantColorComponentChanged, m_field,
            &BFColorPicker::setDominantColorComponent);
    connect(m_panel, &BFColorShower::DominantColorComponentChanged, m_strip,
            &BFColorLuminancePicker::setDominantColorComponent);
    connect(m_panel, &BFColorShower::currentColorChanged, m_field, &BFColorPicker::setCurrentColor);
    connect(m_panel, &BFColorShower::currentColorChanged, m_strip, &BFColorLuminancePicker::setCurrentColor);
    connect(m_strip, &BFColorLuminancePicker::newDominantValue, m_field, &BFColorPicker::setDominantValue);
    connect(m_field, &BFColorPicker::newNonDominantValues, m_strip,
            &BFColorLuminancePicker::setNonDominantComponentValues);
    connect(m_field, &BFColorPicker::needCurrentColor, m_panel, &BFColorShower::currentColorRequested);
    connect(m_strip, &BFColorLuminancePicker::needCurrentColor, m_panel, &BFColorShower::currentColorRequested);

    // A stored id the pickers know no colours for falls back to brightness.
    m_panel->setDominantComponent(SharedSettings().value(kComponentKey, 2).toInt());

    auto* right = new QVBoxLayout;
    right->addWidget(m_panel);
    m_buttons = new QDialogButtonBox(this);
    m_cancel = m_buttons->addButton(QDialogButtonBox::Cancel);
    m_ok = m_buttons->addButton(QDialogButtonBox::Ok);
    m_ok->setDefault(true);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    right->addWidget(m_buttons);
    top->addLayout(right);

    m_panel->retranslateUi();
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    // Comes last, when the pickers already know the dominant component by which they split a
    // colour into three values.
    m_panel->setColorAndEmitColorChanged(initial);
}

BFColor BFColorDialog::getColor()
{
    exec();
    // exec returns after done() has set m_rejected, so closing the window counts as a cancel and
    // gives the initial colour.
    return m_rejected ? m_panel->initialColor() : m_panel->currentBFColor();
}

void BFColorDialog::open(QObject* receiver, const char* member)
{
    // The connection lasts for one run: done() removes it, using the receiver and the copy of the
    // member string kept here.
    connect(this, SIGNAL(colorSelected(QColor)), receiver, member);
    m_receiver = receiver;
    m_member = member;
    QDialog::open();
}

void BFColorDialog::setCurrentColor(const QColor& color)
{
    m_panel->setColor(color);
    // Uses the slot that also answers the pickers' needCurrentColor, so that they follow a colour
    // set from outside.
    m_panel->currentColorRequested();
}

void BFColorDialog::setCurrentColor(const BFColor& color)
{
    m_panel->setColorAndEmitColorChanged(color);
}

void BFColorDialog::setVisible(bool visible)
{
    // Leaves early when the dialog was already explicitly put into the requested state, so a
    // repeated show does not wipe m_selected.
    if (testAttribute(Qt::WA_WState_ExplicitShowHide) && testAttribute(Qt::WA_WState_Hidden) != visible)
        return;
    if (visible)
        m_selected = QColor();
    setAttribute(Qt::WA_DontShowOnScreen, false);
    QDialog::setVisible(visible);
}

void BFColorDialog::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        m_panel->retranslateUi();
    QDialog::changeEvent(event);
}

void BFColorDialog::done(int result)
{
    // The base call hides the dialog and emits finished() before m_selected is set; colorSelected
    // is the signal that comes with the colour ready.
    QDialog::done(result);
    if (result == QDialog::Accepted) {
        m_selected = m_panel->currentQColor();
        m_rejected = false;
        SharedSettings settings;
        settings.setValue(kComponentKey, m_panel->dominantComponent());
        emit colorSelected(m_selected);
    } else {
        m_selected = QColor();
        m_rejected = true;
    }
    // The QPointer turns null if the receiver has been destroyed, in which case Qt has already
    // dropped the connection.
    if (m_receiver && !m_member.isEmpty())
        disconnect(this, SIGNAL(colorSelected(QColor)), m_receiver, m_member.constData());
    m_receiver = nullptr;
    m_member.clear();
}
