#include "engine/storage/StoreTransaction.h"

#include "engine/storage/KeyValueStore.h"

#include <exception>

namespace engine {

StoreTransaction::StoreTransaction(KeyValueStore& store)
    : store_(store), session_(store.beginGroup()), exceptions_(std::uncaught_exceptions())
{
}

StoreTransaction::~StoreTransaction()
{
    // Leaving by an exception means the step did not finish: keep none of it.
    store_.endGroup(session_, std::uncaught_exceptions() > exceptions_);
}

} // namespace engine
