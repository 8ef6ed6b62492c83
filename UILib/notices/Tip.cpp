/*
 * Builds the tip's widgets in code and passes user actions on as signals, without closing or
 * storing anything itself. The identifier given to setTip() travels with the widget, so that a
 * receiver of its signals can tell which tip was meant.
 */
#include "Tip.h"

#include "DialogForm.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QToolButton>
#include <QVariant>
#include <QVBoxLayout>

Tip::Tip(QWidget* parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("Tip"));
    setWindowTitle(tr("Tip"));
    // This is only a starting size; inside a notification the layout decides.
    resize(264, 51);
    // The style sheet sizes the texts of tips by this property.
    QWidget* holder = makeDialogHolder(this, "Tip");
    auto* row = new QHBoxLayout(holder);
    row->setObjectName(QStringLiteral("horizontalLayout"));
    row->setSpacing(12);
    row->setContentsMargins(0, 0, 0, 0);

    auto* icon = new QLabel(holder);
    icon->setObjectName(QStringLiteral("tipIcon"));
    icon->setFixedSize(32, 32);
    icon->setPixmap(QPixmap(QStringLiteral(":/res/tip.png")));
    row->addWidget(icon);

    auto* body = new QWidget(holder);
    body->setObjectName(QStringLiteral("widget"));
    auto* column = new QVBoxLayout(body);
    column->setObjectName(QStringLiteral("verticalLayout_2"));
    column->setSpacing(8);
    column->setContentsMargins(0, 0, 0, 0);
    tipLabel_ = new QLabel(body);
    tipLabel_->setObjectName(QStringLiteral("tipLabel"));
    // Without wrapping, a long tip would stretch the notice to the width of its text.
    tipLabel_->setWordWrap(true);
    column->addWidget(tipLabel_);
    auto* footer = new QWidget(body);
    footer->setObjectName(QStringLiteral("widget_2"));
    auto* footerRow = new QHBoxLayout(footer);
    footerRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    footerRow->setSpacing(0);
    footerRow->setContentsMargins(0, 0, 0, 0);
    // The stretch takes the free width and pushes the check box to the far end of the row.
    footerRow->addStretch(1);
    dontShowAgain_ = new QCheckBox(tr("Don't show again"), footer);
    dontShowAgain_->setObjectName(QStringLiteral("dontShowAgainCheckBox"));
    footerRow->addWidget(dontShowAgain_);
    column->addWidget(footer);
    // Only the body has a stretch factor, so extra width goes to the text and not to the icon or
    // button.
    row->addWidget(body, 1);

    auto* line = new QFrame(holder);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("VerticalDivider", true);
    row->addWidget(line);

    closeButton_ = new QToolButton(holder);
    closeButton_->setObjectName(QStringLiteral("closeButton"));
    closeButton_->setText(tr("Close"));
    row->addWidget(closeButton_);

    // Tip::close is the signal declared in this class, which hides QWidget::close(); the click
    // therefore leaves the tip itself visible and leaves the closing to whoever is connected.
    connect(closeButton_, &QToolButton::clicked, this, &Tip::close);
    // clicked reports user actions only, so setting the box from code emits nothing. Each click
    // passes the new state at once, without waiting for Close.
    connect(dontShowAgain_, &QCheckBox::clicked, this, &Tip::dontShowAgainChanged);
}

void Tip::setTip(const QString& identifier, const QString& text)
{
    identifier_ = identifier;
    tipLabel_->setText(text);
}

QString Tip::text() const
{
    return tipLabel_->text();
}
