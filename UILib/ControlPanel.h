#pragma once

#include <QString>
#include <QWidget>

class QToolButton;
class QVBoxLayout;

// A side panel with a title bar whose expander shows or hides the panel's
// content. Panels are registered with the panel master under their
// identifier, which the workspaces use to remember them.
class ControlPanel : public QWidget
{
    Q_OBJECT

public:
    ControlPanel(const QString& identifier, const QString& title, bool initiallyExpanded, bool collapsible,
                 QWidget* parent = nullptr);
    ~ControlPanel() override;

    QString identifier() const { return m_identifier; }
    // The content below the title bar (owned by the panel).
    void setContent(QWidget* content);
    QWidget* content() const { return m_content; }

    bool isExpanded() const { return m_expanded; }
    // Nothing when the panel cannot be collapsed or already has that state.
    // The content appears at once; the animation is left for later.
    void setExpanded(bool expanded, bool animate);
    bool isCollapsible() const { return m_collapsible; }
    // The expanded state the panel was made with.
    bool initiallyExpanded() const { return m_initiallyExpanded; }

signals:
    void expandedChanged(bool expanded);

private:
    QString m_identifier;
    bool m_initiallyExpanded;
    bool m_collapsible;
    bool m_expanded;
    QToolButton* m_expander = nullptr;
    QVBoxLayout* m_layout = nullptr;
    QWidget* m_content = nullptr;
};
