/*
 * Lays out a quad control's label and content in a row and words its undo and usage records.
 * placeBesideLabel creates the label column that setToolsWidget later inserts into, so the layout
 * has to be built before tools are given. recordChange sends one undo text and, if asked, one
 * usage event.
 */
#include "QuadParameterControl.h"

#include "Analytics.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

QuadParameterControl::QuadParameterControl(const QString& panelName, const QString& name, const QString& label)
    : panelName_(panelName), name_(name), label_(label)
{
    // Lets QuadValues travel as a signal argument through queued connections.
    qRegisterMetaType<QuadValues>();
}

void QuadParameterControl::placeBesideLabel(QBoxLayout* content, int labelWidth, bool labelOnRight)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* labelColumn = new QVBoxLayout;
    labelColumn_ = labelColumn;
    labelColumn->setContentsMargins(0, 0, 0, 0);
    labelColumn->setSpacing(4);
    auto* text = new QLabel(label_, this);
    if (labelWidth > 0)
        text->setFixedWidth(labelWidth);
    labelColumn->addWidget(text);
    labelColumn->addStretch();
    if (labelOnRight) {
        text->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        text->setContentsMargins(6, 0, 0, 0);
        layout->addLayout(content, 1);
        layout->addLayout(labelColumn);
    } else {
        text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        text->setContentsMargins(0, 0, 6, 0);
        layout->addLayout(labelColumn);
        layout->addLayout(content, 1);
    }
}

void QuadParameterControl::setToolsWidget(QWidget* tools)
{
    if (!tools || tools_ || !labelColumn_)
        return;
    tools_ = tools;
    // Index 1 lies between the label at 0 and the stretch, so the tools stay directly under the
    // label.
    labelColumn_->insertWidget(1, tools);
}

void QuadParameterControl::recordChange(QuadValues::Handle handle, const QString& change, bool tracked)
{
    QString what = label_;
    if (handle != QuadValues::NoHandle)
        what += QLatin1Char(' ')
            + (handle == QuadValues::LeftFeather || handle == QuadValues::RightFeather ? tr("Feather") : tr("Range"));
    // Both arguments go into one arg() call, so a percent sign in the label is not taken for a
    // placeholder.
    emit AddUndoStep(QVariant(QStringLiteral("%1;;%2").arg(what, change)));
    if (tracked)
        if (Analytics* analytics = Analytics::instance())
            analytics->trackEvent(panelName_, QStringLiteral("%1 %2").arg(name_, change));
}
