#include "vorn/forms/units.h"

#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"
#include "vorn/forms/screen.h"
#include "vorn/rtl/halt.h"

#include <QApplication>
#include <QSocketNotifier>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace vorn::forms {

namespace {

int argc = 1;
char arg0[] = "vornupdate";
char* argv[] = {arg0, nullptr};
QApplication* toolkit = nullptr;

// SIGTERM and SIGHUP stand for the end of the desktop session: the terminated flag is set and no
// close runs. The handler only writes to a pipe; the notifier acts on the main thread.
int signalPipe[2] = {-1, -1};
QSocketNotifier* signalNotifier = nullptr;

void onSignal(int) {
    const char byte = 1;
    [[maybe_unused]] const auto n = ::write(signalPipe[1], &byte, 1);
}

void watchSessionEnd() {
    if (::pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) return;
    signalNotifier = new QSocketNotifier(signalPipe[0], QSocketNotifier::Read);
    QObject::connect(signalNotifier, &QSocketNotifier::activated, [] {
        char buffer[16];
        while (::read(signalPipe[0], buffer, sizeof buffer) > 0) {
        }
        if (Application) Application->endSession();
    });
    struct sigaction action {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGTERM, &action, nullptr);
    sigaction(SIGHUP, &action, nullptr);
}

void unwatchSessionEnd() {
    signal(SIGTERM, SIG_DFL);
    signal(SIGHUP, SIG_DFL);
    delete signalNotifier;
    signalNotifier = nullptr;
    for (int& fd : signalPipe)
        if (fd >= 0) ::close(std::exchange(fd, -1));
}

void runtimeBox(const QString& caption, const QString& text) {
    // The run-time's own reports may come after the toolkit is gone; then one is made for the box.
    std::unique_ptr<QApplication> temporary;
    if (!qApp) temporary = std::make_unique<QApplication>(argc, argv);
    messageBox(text, caption, BoxIcon::Stop, Ending::Waits);
}

void controlsInit() {
    if (!qApp) toolkit = new QApplication(argc, argv);
    // The application ends through its own terminate request, never because a window closed.
    QApplication::setQuitOnLastWindowClosed(false);
    rtl::setSystemBox(runtimeBox);
    Screen = new TScreen;
    Application = new TApplication;
    if (!Application->icon().isNull()) QApplication::setWindowIcon(Application->icon());
    watchSessionEnd();
}

void controlsFini() {
    unwatchSessionEnd();
    delete std::exchange(Application, nullptr);
    delete std::exchange(Screen, nullptr);
    delete std::exchange(toolkit, nullptr);
}

void formsFini() {
    if (Application) Application->done();
}

void comInit() {
    if (Application) Application->initProc = [] {};
}

} // namespace

const rtl::Unit controlsUnit{"Controls", controlsInit, controlsFini};
const rtl::Unit formsUnit{"Forms", nullptr, formsFini};
const rtl::Unit comUnit{"ComObj", comInit, nullptr};

} // namespace vorn::forms
