/*
 * Stores a page's name, title, order and creator, which create() calls for each new page.
 */
#include "PreferencesPaneFactory.h"

PreferencesPaneFactory::PreferencesPaneFactory(const QString& name, const QString& title, int order, Creator creator,
                                               QObject* parent)
    : QObject(parent), name_(name), title_(title), order_(order), creator_(std::move(creator))
{
}
