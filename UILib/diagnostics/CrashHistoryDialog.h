#pragma once

#include <QDialog>
#include <QLocale>

class QCheckBox;
class QLabel;
class QTableWidget;
class LvPushButton;

// The crash reports the crash handler keeps: when each crash happened, when
// its report was sent and the reference the service gave it. The user can
// delete them all and switch the automatic upload. Modeless; the main
// window makes it once and shows it again.
//
// Switching the upload takes effect at the next start: in a standalone
// launch the user may restart at once, which the dialog asks for through
// restartRequested(); the main window does the restart.
class CrashHistoryDialog : public QDialog
{
    Q_OBJECT
public:
    CrashHistoryDialog(QWidget* parent, bool standaloneLaunch);
    ~CrashHistoryDialog() override;

signals:
    void restartRequested();

public slots:
    void onAutoUpdateClicked(bool checked);
    void onClearClicked();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void removeRows();

    QTableWidget* m_table = nullptr;
    LvPushButton* m_clearButton = nullptr;
    QCheckBox* m_autoUpload = nullptr;
    LvPushButton* m_closeButton = nullptr;
    QLocale m_locale;
    bool m_standalone = false;
};
