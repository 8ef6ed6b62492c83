/*
 * Implements a titled panel whose header button shows or hides one content widget. Clicks and
 * calls from code both go through setExpanded, which keeps the flag, the arrow, the check mark and
 * the content's visibility in step.
 */
#include "ControlPanel.h"

#include <QToolButton>
#include <QVBoxLayout>

ControlPanel::ControlPanel(const QString& identifier, const QString& title, bool initiallyExpanded, bool collapsible,
                           QWidget* parent)
    : QWidget(parent)
    , m_identifier(identifier)
    , m_initiallyExpanded(initiallyExpanded)
    , m_collapsible(collapsible)
    , m_expanded(initiallyExpanded || !collapsible)
{
    setObjectName(identifier);
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_expander = new QToolButton(this);
    m_expander->setObjectName(QStringLiteral("expander"));
    m_expander->setText(title);
    m_expander->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_expander->setAutoRaise(true);
    m_expander->setCheckable(true);
    m_expander->setChecked(m_expanded);
    m_expander->setArrowType(!collapsible ? Qt::NoArrow : m_expanded ? Qt::DownArrow : Qt::RightArrow);
    m_expander->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A panel that cannot collapse keeps its title without the expander.
    m_expander->setEnabled(collapsible);
    m_layout->addWidget(m_expander);
    // Listens to clicked, not toggled, because setExpanded calls setChecked itself and only a
    // user's click should lead back into it.
    connect(m_expander, &QToolButton::clicked, this, [this](bool checked) { setExpanded(checked, true); });
}

ControlPanel::~ControlPanel() = default;

void ControlPanel::setContent(QWidget* content)
{
    // The previous content is deleted, and null just leaves the panel empty. New content takes on
    // the current state, so it stays hidden in a collapsed panel.
    delete m_content;
    m_content = content;
    if (content) {
        content->setParent(this);
        m_layout->addWidget(content);
        content->setVisible(m_expanded);
    }
}

void ControlPanel::setExpanded(bool expanded, bool animate)
{
    Q_UNUSED(animate)
    if (!m_collapsible || expanded == m_expanded) {
        // Puts the check mark back in line with the real state when a request changes nothing.
        m_expander->setChecked(m_expanded);
        return;
    }
    m_expanded = expanded;
    m_expander->setChecked(expanded);
    m_expander->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (m_content)
        m_content->setVisible(expanded);
    emit expandedChanged(expanded);
}
