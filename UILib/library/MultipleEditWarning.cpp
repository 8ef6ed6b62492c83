/*
 * Lays out a tip with an icon, a picklist for how often it is shown, and a close button. The
 * widget stores no mode: the constructor selects the one passed in, later choices go straight to
 * the setMode callback, and the close button merely emits a signal for the host to act on.
 */
#include "MultipleEditWarning.h"

#include "PicklistWidget.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

MultipleEditWarning::MultipleEditWarning(int mode, SetMode setMode, QWidget* parent)
    : QWidget(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("MultipleEditWarning"));
    setWindowTitle(tr("Multiple Edit Warning"));
    resize(350, 101);
    setMinimumSize(350, 100);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* holder = new QWidget(this);
    holder->setObjectName(QStringLiteral("holder"));
    holder->setProperty("Tip", true);
    layout->addWidget(holder);
    auto* row = new QHBoxLayout(holder);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(12);
    auto* icon = new QLabel(holder);
    icon->setObjectName(QStringLiteral("tipIcon"));
    icon->setFixedSize(32, 32);
    icon->setPixmap(QPixmap(QStringLiteral(":/res/tip.png")));
    row->addWidget(icon);
    auto* texts = new QWidget(holder);
    auto* column = new QVBoxLayout(texts);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto* tip = new QLabel(tr("Multiple images are selected. Edits will\nbe made to all selected images."), texts);
    tip->setObjectName(QStringLiteral("tipLabel"));
    tip->setWordWrap(true);
    column->addWidget(tip);
    auto* choice = new QHBoxLayout;
    choice->setSpacing(0);
    choice->addWidget(new QLabel(tr("Show this warning:"), texts));
    auto* picklist = new PicklistWidget(texts);
    picklist->setObjectName(QStringLiteral("editMultiplePicklist"));
    picklist->addItem(tr("Every Time"), 0);
    picklist->addItem(tr("Once Per Session"), 1);
    picklist->addItem(tr("Briefly"), 2);
    picklist->addItem(tr("Never"), 3);
    // Looks the mode up by its item data, not by position. A mode outside 0 to 3 finds nothing
    // (-1), and the picklist then shows no choice instead of a wrong one.
    const int current = picklist->findData(mode);
    if (current >= 0)
        picklist->setCurrentIndex(current);
    else
        picklist->clearCurrent();
    choice->addWidget(picklist);
    choice->addStretch();
    column->addLayout(choice);
    row->addWidget(texts, 1);
    auto* line = new QFrame(holder);
    line->setObjectName(QStringLiteral("line"));
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    line->setProperty("VerticalDivider", true);
    row->addWidget(line);
    auto* closeButton = new QToolButton(holder);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    closeButton->setText(tr("Close"));
    row->addWidget(closeButton);
    // Connected after the initial selection, so that cannot be reported back as a choice. The
    // lambda holds its own copy of setMode, which outlives the constructor; an empty one is
    // skipped, as calling it would throw.
    connect(picklist, &PicklistWidget::currentIndexEdited, this, [picklist, setMode] {
        if (setMode)
            setMode(picklist->currentData().toInt());
    });
    // This close is the signal declared in this class, which hides QWidget::close(). A click
    // therefore leaves the widget on screen until the host reacts.
    connect(closeButton, &QToolButton::clicked, this, &MultipleEditWarning::close);
}
