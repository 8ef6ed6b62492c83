#pragma once

#include "LvMessageBox.h"

#include <QLineEdit>
#include <QStringList>
#include <QTest>

// Records every message box, "title: text", and answers it with OK.
class RecordedBoxes
{
public:
    RecordedBoxes()
    {
        previous_ = LvMessageBox::setAnswerer([this](LvMessageBox& box) {
            shown << box.windowTitle() + QLatin1String(": ") + box.text();
            box.done(QMessageBox::Ok);
        });
    }
    ~RecordedBoxes() { LvMessageBox::setAnswerer(previous_); }
    QStringList shown;

private:
    LvMessageBox::Answerer previous_;
};

// Replaces the field's text as typed keys.
inline void type(QLineEdit* edit, const QString& text)
{
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QTest::keyClicks(edit, text);
}
