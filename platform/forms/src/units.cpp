#include "vorn/forms/units.h"

#include "vorn/forms/application.h"
#include "vorn/forms/dialogs.h"
#include "vorn/forms/form.h"
#include "vorn/forms/screen.h"
#include "vorn/rtl/halt.h"

#include <QApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QProxyStyle>
#include <QSocketNotifier>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

#if __has_include(<xcb/xcb.h>)
#include <xcb/xcb.h>
#define VORN_HAVE_XCB 1
#endif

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

// The boxes of the platform this program was made for have plain text buttons, whatever the style.
class PlainButtonsStyle : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* returnData) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 0;
        return QProxyStyle::styleHint(hint, option, widget, returnData);
    }
};

// The first platform that QT_QPA_PLATFORM names, without its arguments; empty for Qt's default.
QString requestedPlatform() {
    const QString list = qEnvironmentVariable("QT_QPA_PLATFORM");
    return list.section(QLatin1Char(';'), 0, 0).section(QLatin1Char(':'), 0, 0).trimmed();
}

// Qt aborts the process when its platform cannot start. Where that platform is X11, the display is
// tried first, and a run without one ends with a line on standard error and exit code 1.
void requireDisplay() {
    const QString platform = requestedPlatform();
    if (!platform.isEmpty() && platform != QLatin1String("xcb")) return;
    // Left to Qt: its own choice of a Wayland session when it has the plugin for it.
    if (platform.isEmpty() && !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        !QDir(QLibraryInfo::path(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms"))
             .entryList({QStringLiteral("*wayland*")})
             .isEmpty())
        return;
#ifdef VORN_HAVE_XCB
    const char* display = std::getenv("DISPLAY");
    const char* why = nullptr;
    if (!display || !*display) {
        why = "DISPLAY is not set";
    } else {
        xcb_connection_t* c = xcb_connect(display, nullptr);
        if (xcb_connection_has_error(c)) why = "the display cannot be opened";
        xcb_disconnect(c);
    }
    if (why) {
        std::fprintf(stderr, "vornupdate: this program needs an X11 session (%s%s%s)\n", why,
                     display && *display ? ": " : "", display && *display ? display : "");
        std::fflush(stderr);
        std::exit(1);
    }
#endif
}

void makeToolkit() {
    requireDisplay();
    toolkit = new QApplication(argc, argv);
}

// What every run of the toolkit gets: the plain-button boxes and the forms' default font.
void applyLook() {
    QApplication::setStyle(new PlainButtonsStyle);
    QApplication::setFont(TForm::defaultFont());
}

void runtimeBox(const QString& caption, const QString& text) {
    // The run-time's own reports may come after the toolkit is gone; then one is made for the box.
    std::unique_ptr<QApplication> temporary;
    if (!qApp) {
        temporary = std::make_unique<QApplication>(argc, argv);
        applyLook();
    }
    messageBox(text, caption, BoxIcon::Stop, Ending::Waits);
}

void controlsInit() {
    if (!qApp) makeToolkit();
    applyLook();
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
