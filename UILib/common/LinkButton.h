#pragma once

#include <QToolButton>

// A tool button drawn as a link (dynamic property "Link") that opens the
// address in its dynamic property "URL" with the desktop's browser; with no
// address a click does nothing.
class LinkButton : public QToolButton
{
    Q_OBJECT

public:
    explicit LinkButton(QWidget* parent = nullptr);

private:
    void openLink();
};
