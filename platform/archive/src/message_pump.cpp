/*
 * Serves pending events through the forms application where one exists, else through Qt directly.
 */
#include "message_pump.h"

#include "vorn/forms/application.h"

#include <QCoreApplication>

namespace vorn::archive {

void pumpMessages() {
    if (forms::Application)
        forms::Application->processMessages();
    else
        QCoreApplication::processEvents();
}

} // namespace vorn::archive
