#pragma once

#include <QVBoxLayout>
#include <QVector>

class QHBoxLayout;
class QToolButton;

namespace amplon {

// A header row with a small button that folds away the controls below
// it. Controls are foldable or always visible; whether the layout is open
// is remembered across runs under "Disclosure Control (key)".
class DisclosureLayout : public QVBoxLayout
{
    Q_OBJECT

public:
    explicit DisclosureLayout(int disclosureKey);
    ~DisclosureLayout() override;

    void SetHeader(QLayout* header);
    void AddWidget(QWidget* widget, bool alwaysVisible);
    void SetOpen(bool open);
    bool isOpen() const { return open; }
    static QString settingsKey(int disclosureKey);

    QToolButton* disclosureButton;

signals:
    void disclosureClicked(bool open);

public slots:
    void OpenControlsButtonClicked();

private:
    int key;
    QHBoxLayout* headerRow = nullptr;
    QVBoxLayout* controlsLayout;
    bool open = false;
    QVector<QWidget*> controls;
    QVector<bool> alwaysVisible;
    int controlsTopMargin = 5;
};

} // namespace amplon
