/*
 * Runs the program's event loop and its end. terminate() only counts the request and posts a quit
 * event; run() leaves its loop once terminated_ is set, which event() does when that event
 * arrives. Exceptions raised inside guarded() go to handleException() and are shown in a message
 * box. done() hides the windows and destroys the owned components, and run() registers it as an
 * exit procedure.
 */
#include "vorn/forms/application.h"

#include "vorn/forms/dialogs.h"
#include "vorn/rtl/halt.h"

#include <QApplication>
#include <QCoreApplication>
#include <QWidget>

namespace vorn::forms {

TApplication* Application = nullptr;

namespace {
const QEvent::Type QuitEvent = static_cast<QEvent::Type>(QEvent::registerEventType());
}

TApplication::TApplication(component::TComponent* owner)
    : component::TComponent(owner), icon_(QStringLiteral(":/icons/MAINICON")) {
    // A quit from the desktop session (rather than from our own terminate) only sets the flag.
    if (qApp) qApp->installEventFilter(this);
}

TApplication::~TApplication() {
    if (qApp) qApp->removeEventFilter(this);
    destroyComponents();
}

void TApplication::setTitle(const QString& title) {
    title_ = title;
    for (component::TComponent* c : components())
        if (auto* form = qobject_cast<TForm*>(c)) form->clientArea()->setWindowIconText(title);
}

void TApplication::initialize() {
    if (initProc) initProc();
}

void TApplication::run() {
    // run() may be entered again, but done() joins the exit procedures a single time, even when
    // there is no main form.
    if (!doneRegistered_) {
        doneRegistered_ = true;
        rtl::addExitProc([this] { done(); });
    }
    if (!mainForm_) return;
    // The taskbar entry stands for the application, so it carries the title.
    mainForm_->clientArea()->setWindowIconText(title_);
    // A terminate() before run() keeps the main form from showing; the loop below still turns once
    // to take in the quit event.
    if (!terminated_ && !terminateRequested()) guarded([this] { mainForm_->show(); });
    do {
        handleMessage();
    } while (!terminated_);
}

bool TApplication::terminateRequested() const {
    return quitsPosted_ > 0;
}

void TApplication::terminate() {
    ++quitsPosted_;
    QCoreApplication::postEvent(this, new QEvent(QuitEvent));
}

void TApplication::processMessages() {
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void TApplication::handleMessage() {
    // Waits for an event unless the loop is already over, when waiting could block.
    QCoreApplication::processEvents(terminated_ ? QEventLoop::AllEvents : QEventLoop::WaitForMoreEvents);
}

bool TApplication::event(QEvent* e) {
    if (e->type() == QuitEvent) {
        terminated_ = true;
        return true;
    }
    return component::TComponent::event(e);
}

bool TApplication::eventFilter(QObject* watched, QEvent* e) {
    if (watched == qApp && e->type() == QEvent::Quit) {
        endSession();
        return true;
    }
    return component::TComponent::eventFilter(watched, e);
}

QString TApplication::exceptionText(const QString& message) {
    // Compares character codes: a letter sorts after the full stop, so "Failed" becomes "Failed.",
    // while "Failed!" stays as it is.
    if (!message.isEmpty() && message.back() > QLatin1Char('.')) return message + QLatin1Char('.');
    return message;
}

void TApplication::showException(const QString& message) {
    messageBox(exceptionText(message), title_, BoxIcon::Stop);
}

void TApplication::handleException(std::exception_ptr e) {
    showException(rtl::describe(e).message);
}

void TApplication::done() {
    for (QWidget* w : QApplication::topLevelWidgets())
        w->hide();
    destroyComponents();
    mainForm_ = nullptr;
}

void TApplication::resetForTests() {
    // A quit event still queued would set terminated_ again in the next run.
    QCoreApplication::removePostedEvents(this, QuitEvent);
    mainForm_ = nullptr;
    terminated_ = false;
    quitsPosted_ = 0;
}

void guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (...) {
        if (Application) Application->handleException(std::current_exception());
    }
}

} // namespace vorn::forms
