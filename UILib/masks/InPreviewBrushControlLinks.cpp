// The Link Mask section of the Brushing panel: the current layer's mask taken
// from a layer below it ("BRlm"), used inverted or not ("BRli"). Renders
// resolve the link (LinkedMasks); the section only edits the two keys.
#include "InPreviewBrushControl.h"

#include "EditParameterKeys.h"
#include "LayersTableModel.h"
#include "PicklistWidget.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSettings>
#include <QUuid>
#include <QVBoxLayout>

namespace {

// The feature is reachable only with its debugging switch on.
bool linkOptionsShown()
{
    // A missing key counts as false, so the section stays hidden until the setting is written.
    return QSettings().value(QStringLiteral("Debug/ShowLinkedMaskOptions"), false).toBool();
}

// A layer without an identifier gets the null UUID's text, never an empty string. Empty text is
// what stands for "no link" in this section, so the two cannot be confused.
QString identifierText(const QVariant& value)
{
    const QString text = value.toString();
    return text.isEmpty() ? QUuid().toString() : text;
}

} // namespace

// Builds the widgets once, with the options row hidden, and leaves their contents to
// refreshLinkedMask, which fills them from the current layer.
void InPreviewBrushControl::createLinkMaskSection(QVBoxLayout* layout)
{
    auto* section = new QWidget(this);
    auto* rows = new QVBoxLayout(section);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* first = new QHBoxLayout;
    first->setContentsMargins(0, 0, 0, 0);
    linkMask = new QCheckBox(tr("Link Mask"), section);
    linkMask->setObjectName(QStringLiteral("linkedMaskCheckBox"));
    linkMask->setToolTip(tr("Use the mask of a layer below this one"));
    first->addWidget(linkMask);
    first->addStretch(1);
    rows->addLayout(first);
    linkOptions = new QWidget(section);
    auto* options = new QVBoxLayout(linkOptions);
    options->setContentsMargins(20, 0, 0, 0);
    options->setSpacing(0);
    auto* second = new QHBoxLayout;
    second->setSpacing(4);
    second->addWidget(new QLabel(tr("to Layer:"), linkOptions));
    linkMaskLayers = new PicklistWidget(linkOptions);
    linkMaskLayers->setObjectName(QStringLiteral("linkedMaskPicklistWidget"));
    second->addWidget(linkMaskLayers);
    second->addStretch(1);
    options->addLayout(second);
    auto* third = new QHBoxLayout;
    linkMaskInverted = new QCheckBox(tr("Inverted"), linkOptions);
    linkMaskInverted->setObjectName(QStringLiteral("linkedMaskInvertedCheckBox"));
    third->addWidget(linkMaskInverted);
    third->addStretch(1);
    options->addLayout(third);
    rows->addWidget(linkOptions);
    layout->addWidget(section);
    linkOptions->hide();
    // clicked comes only from the user, so edits and undo steps hang on it. toggled also follows
    // setChecked, so it only shows or hides the options.
    connect(linkMask, &QCheckBox::clicked, this, &InPreviewBrushControl::onLinkedMaskCheckBoxClicked);
    connect(linkMask, &QCheckBox::toggled, this, &InPreviewBrushControl::showLinkOptions);
    connect(linkMaskLayers, &PicklistWidget::currentIndexEdited, this,
            &InPreviewBrushControl::onLinkedMaskPicklistEdited);
    connect(linkMaskInverted, &QCheckBox::clicked, this, &InPreviewBrushControl::onLinkedMaskInvertedCheckBoxClicked);
    linkMask->setVisible(linkOptionsShown());
    refreshLinkedMask();
}

void InPreviewBrushControl::showLinkOptions()
{
    linkOptions->setVisible(linkMask->isChecked() && linkOptionsShown());
}

// Brings the section in line with the current layer and writes nothing back to the parameters. It
// runs at layer switches and whenever the layers model reports changed data.
void InPreviewBrushControl::refreshLinkedMask()
{
    // The layers model can call in before the section is built.
    if (!linkMask)
        return;
    // The switch is read again at every layer shown, so turning it on needs
    // no restart.
    linkMask->setVisible(linkOptionsShown());
    // With its signals blocked, the box raises no toggled below, so both ways out call
    // showLinkOptions themselves.
    const QSignalBlocker blockLink(linkMask);
    const QSignalBlocker blockInverted(linkMaskInverted);
    linkMaskLayers->clear();
    const int c = params.currentLayerIndex();
    if (c < 0 || c >= params.layerCount()) {
        linkMask->setEnabled(false);
        linkMask->setChecked(false);
        linkMaskInverted->setChecked(false);
        showLinkOptions();
        return;
    }
    // A working copy: it is blanked further down when its layer is not in the list, while the
    // stored value stays as it is.
    QString stored = params.layers().at(c).values.value(EditKey::LinkedMask).toString();
    // The layers below, nearest first, by the names the layers panel shows.
    bool found = false;
    // With layer 3 current the list reads 2, 1, 0. Layer 0 has nothing below it, so its list stays
    // empty and the box is disabled.
    for (int i = c - 1; i >= 0; --i) {
        const QString identifier = identifierText(params.value(EditKey::LayerUuid, i));
        QString name;
        if (layers && i < layers->rowCount())
            name = layers->data(layers->index(i, 0), LayersTableModel::NameRole).toString();
        // Reached when there is no layers model, when it has fewer rows than the parameters, or
        // when its name is blank.
        if (name.isEmpty())
            name = params.layers().at(i).displayName();
        linkMaskLayers->addItem(name, identifier);
        found = found || identifier == stored;
    }
    // A link to a layer no longer below shows as none.
    if (!found)
        stored.clear();
    linkMask->setEnabled(c > 0);
    linkMask->setChecked(c >= 1 && !stored.isEmpty());
    // List identifiers are never empty, so a cleared link finds nothing and the nearest layer
    // below is preselected. Ticking the box then links to that one.
    const int at = linkMaskLayers->findData(stored);
    if (at >= 0)
        linkMaskLayers->setCurrentIndex(at);
    else if (linkMaskLayers->count() > 0)
        linkMaskLayers->setCurrentIndex(0);
    // Read on its own, so the inversion is shown as stored even when no link is set.
    linkMaskInverted->setChecked(params.layers().at(c).values.value(EditKey::LinkedMaskInverted).toBool());
    showLinkOptions();
}

// Ticking stores the identifier of the entry selected in the list, unticking stores an empty
// string. The value is sent before its undo step.
void InPreviewBrushControl::onLinkedMaskCheckBoxClicked(bool checked)
{
    if (!QGraphicsItem::isEnabled())
        return;
    // With nothing selected in the list there is no layer to link to, and a tick takes the unlink
    // branch.
    if (checked && linkMaskLayers->currentIndex() >= 0) {
        emit ValueChanged(EditKey::LinkedMask, linkMaskLayers->currentData().toString());
        emit AddUndoStep(tr("Mask Linked") + QStringLiteral(";;") + linkMaskLayers->currentText());
    } else {
        emit ValueChanged(EditKey::LinkedMask, QString());
        emit AddUndoStep(tr("Mask Unlinked"));
    }
}

// Changes the target of a link that is already on. While the box is unticked a choice in the list
// stores nothing.
void InPreviewBrushControl::onLinkedMaskPicklistEdited(int)
{
    if (!QGraphicsItem::isEnabled() || !linkMask->isChecked())
        return;
    emit ValueChanged(EditKey::LinkedMask, linkMaskLayers->currentData().toString());
    emit AddUndoStep(tr("Mask Linked") + QStringLiteral(";;") + linkMaskLayers->currentText());
}

// Only the inversion key changes here; the link itself stays as it was.
void InPreviewBrushControl::onLinkedMaskInvertedCheckBoxClicked(bool checked)
{
    if (!QGraphicsItem::isEnabled())
        return;
    emit ValueChanged(EditKey::LinkedMaskInverted, checked);
    emit AddUndoStep(tr("Linked Mask Inverted"));
}
