#pragma once

#include <QHash>
#include <QPair>
#include <QWidget>

class BusyNotification;
class CachePurger;
class QCheckBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QPushButton;

// The caches of every version on this computer, one row each with a box per
// cache showing its size, and "Purge" for the checked ones. The running
// version's metadata cache holds the open catalog and can never be checked;
// neither can an empty cache.
class CachePurgerWidget : public QWidget
{
    Q_OBJECT

public:
    explicit CachePurgerWidget(QWidget* parent = nullptr);

    // Set once; a later purger is ignored.
    void setCachePurger(CachePurger* purger);
    QCheckBox* checkBox(const QString& product, const QString& whichFolder) const;
    QPushButton* purgeButton() const { return purgeButton_; }
    QLabel* failedLabel() const { return failed_; }
    // "Calculating..." while unknown, "Empty" for nothing, else the size.
    QString formatUsage(qint64 usage) const;

private slots:
    void onProductListChanged(const QStringList& productList);
    void onUsageCalculated(const QString& product, const QString& whichFolder, qlonglong usage);
    void onPurgingChanged(bool purging);
    void updatePurgeButton();
    void onPurgeButtonClicked();

private:
    CachePurger* purger_ = nullptr;
    QString runningProduct_;
    QGridLayout* versionLayout_;
    QHBoxLayout* controlsLayout_;
    QPushButton* purgeButton_;
    BusyNotification* busy_ = nullptr;
    QLabel* failed_ = nullptr;
    // product -> (folder -> box), in the purger's order.
    QStringList products_;
    QHash<QString, QHash<QString, QCheckBox*>> boxes_;
    bool rebuilding_ = false;
    bool purging_ = false;
};
