#pragma once

#include <QObject>
#include <QString>

#include <functional>

class PreferencesPane;

// One registered page: its key name, its label, its place and how to make it.
class PreferencesPaneFactory : public QObject
{
public:
    using Creator = std::function<PreferencesPane*()>;

    PreferencesPaneFactory(const QString& name, const QString& title, int order, Creator creator,
                           QObject* parent = nullptr);

    QString name() const { return name_; }
    QString title() const { return title_; }
    int order() const { return order_; }
    PreferencesPane* create() const { return creator_ ? creator_() : nullptr; }

private:
    QString name_;
    QString title_;
    int order_;
    Creator creator_;
};
