#pragma once

#include <QWidget>

// The base of every page of the preferences dialog. A page loads its
// controls when shown and stores them when hidden (or at each change); there
// is no apply or cancel step.
class PreferencesPane : public QWidget
{
    Q_OBJECT

public:
    explicit PreferencesPane(QWidget* parent = nullptr);

public slots:
    // Whether the page may be left; a page that says no has told the user why.
    virtual bool validate();

signals:
    // Closes the dialog (still subject to validate()).
    void accept();
};
