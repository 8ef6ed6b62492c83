// Compiled into every program that links the pools: the catalog starts the
// media items pool over its thread.
#include "AbstractMediaItemsPoolPrivate.h"
#include "DBManager.h"

namespace {

const bool installed = [] {
    DBManager::installPoolStarter([](const std::shared_ptr<DBThread>& thread, bool& withCatalog) {
        auto pool = AbstractMediaItemsPoolPrivate::instance(thread);
        withCatalog = pool && !AbstractMediaItemsPoolPrivate::hasNoDatabase();
        return pool;
    });
    return true;
}();

}  // namespace
