/*
 * Holds the run's one engine object and gives the table component three ways to it: engine may
 * return null, requireEngine loads the library, and engineApi only checks and throws.
 */
#include "vorn/table/apollopack.h"

#include "apolloerrors.h"
#include "pack_engine.h"
#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"
#include "vorn/table/apollotable.h"

#include <memory>

namespace vorn::table {

namespace {
std::unique_ptr<SdeLibrary> engineObject;

void initialization() {
    engineObject = std::make_unique<SdeLibrary>(EngineLibraryName);
}

void finalization() {
    engineObject.reset();
}
} // namespace

SdeLibrary* engine() {
    return engineObject.get();
}

bool requireEngine() {
    // Once loaded, this returns at once; after a failure, the next call tries the load again.
    if (engineObject && engineObject->load()) return true;
    forms::messageBox(engineLoadFailedText(), QStringLiteral("Error"), forms::BoxIcon::Stop);
    if (forms::Application) forms::Application->terminate();
    return false;
}

const SdeEntryPoints& engineApi() {
    if (!engineObject || !engineObject->isLoaded()) throw EApolloError(engineLoadFailedText());
    return engineObject->api();
}

const rtl::Unit packUnit{"ApolloPack", initialization, finalization};

} // namespace vorn::table
