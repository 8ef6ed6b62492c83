#pragma once

#include <QWidget>

#include <functional>

// The notice that an edit will change every selected image, with the choice
// of how often it is shown: every time (0), once per session (1), briefly
// (2) or never (3). The mode lives in the host, which is told at once.
class MultipleEditWarning : public QWidget
{
    Q_OBJECT

public:
    using SetMode = std::function<void(int mode)>;

    MultipleEditWarning(int mode, SetMode setMode, QWidget* parent = nullptr);

signals:
    void close();
};
