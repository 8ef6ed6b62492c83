#include "StandardGroupBox.h"

#include "HorizontalDivider.h"
#include "SharedSettings.h"

#include <QGroupBox>
#include <QStyle>
#include <QVBoxLayout>
#include <QWidget>

namespace {

QString stateKey(const QString& name)
{
    return QStringLiteral("FilterDialog/") + name;
}

} // namespace

StandardGroupBox::StandardGroupBox(QWidget* header, QWidget* content) : header_(header), content_(content) {}

void StandardGroupBox::show()
{
    setVisible(true);
}

void StandardGroupBox::hide()
{
    setVisible(false);
}

void StandardGroupBox::setVisible(bool visible)
{
    if (header_)
        header_->setVisible(visible);
    if (content_)
        content_->setVisible(visible);
}

void StandardGroupBox::clearContentSpacing()
{
    if (!content_)
        return;
    if (auto* layout = qobject_cast<QVBoxLayout*>(content_->layout()))
        layout->setSpacing(0);
}

bool StandardGroupBox::endsWithGroupBox(const QBoxLayout* content)
{
    QLayoutItem* last = content && content->count() > 0 ? content->itemAt(content->count() - 1) : nullptr;
    const QWidget* previous = last ? last->widget() : nullptr;
    // Case ignored: the preset group's class spells it "Groupbox".
    return previous
        && QString::fromLatin1(previous->metaObject()->className()).contains(QLatin1String("groupbox"),
                                                                             Qt::CaseInsensitive);
}

StandardGroupBox* StandardGroupBox::addTo(QBoxLayout* content, const QString& title, bool collapsible,
                                          bool dividerAfterGroupBox, bool openByDefault)
{
    if (!content)
        return nullptr;
    QWidget* divider = nullptr;
    if (dividerAfterGroupBox && endsWithGroupBox(content)) {
        divider = createHorizontalDivider(nullptr);
        content->addWidget(divider);
    }
    auto* box = new QGroupBox(title);
    const QString name = title + QStringLiteral("GroupBox");
    box->setObjectName(name);
    if (collapsible) {
        // A state kept under the bare name by earlier versions still counts.
        SharedSettings settings;
        const bool open = settings.value(stateKey(name), settings.value(name, openByDefault)).toBool();
        box->setCheckable(true);
        box->setChecked(open);
        box->setProperty("Revealable", true);
        QObject::connect(box, &QGroupBox::toggled, box, [box, name](bool open) {
            for (QObject* child : box->children())
                if (auto* widget = qobject_cast<QWidget*>(child))
                    if (box->layout()->indexOf(widget) >= 0)
                        widget->setVisible(open);
            // The style sheet tells an open box from a closed one.
            box->style()->unpolish(box);
            box->style()->polish(box);
            SharedSettings().setValue(stateKey(name), open);
        });
    }
    content->addWidget(box);
    auto* layout = new QVBoxLayout(box);
    // The style sheet that draws an open or closed box keeps no room for its
    // title, drawn inside the box, so the rows start below it.
    layout->setContentsMargins(5, collapsible ? box->fontMetrics().height() + 5 : 5, 5, 5);
    layout->setSpacing(3);
    auto* group = new StandardGroupBox(divider, box);
    group->setParent(content);
    return group;
}
