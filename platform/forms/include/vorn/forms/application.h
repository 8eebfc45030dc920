#pragma once
// The application object: title, main form, the message loop with its terminate request, and the
// default display of exceptions that leave an event handler.
#include "vorn/forms/form.h"
#include "vorn/rtl/exception.h"

#include <QIcon>
#include <functional>
#include <new>

namespace vorn::forms {

class TApplication : public component::TComponent {
    Q_OBJECT
public:
    explicit TApplication(component::TComponent* owner = nullptr);
    ~TApplication() override;

    QString title() const { return title_; }
    void setTitle(const QString& title);
    QIcon icon() const { return icon_; }
    TForm* mainForm() const { return mainForm_; }

    // The initialization hook run by initialize(), when one is installed.
    std::function<void()> initProc;
    void initialize();

    // Creates a form owned by the application. `ref` refers to the new form before its construction
    // begins, and is empty again when the construction fails. The first form made is the main form.
    template <class T> void createForm(T*& ref) {
        void* memory = ::operator new(sizeof(T));
        ref = static_cast<T*>(memory);
        T* form = nullptr;
        try {
            form = new (memory) T(this);
        } catch (...) {
            ref = nullptr;
            ::operator delete(memory);
            throw;
        }
        try {
            form->readDescription();
            form->onCreate(form);
        } catch (...) {
            ref = nullptr;
            form->free();
            throw;
        }
        if (!mainForm_) mainForm_ = form;
    }

    // Shows the main form (unless the end was asked for already) and turns the message loop until
    // the terminated flag is found set after a turn. Registers the done step as an exit procedure.
    void run();
    // Asks the application to end: posts one quit event and returns at once.
    void terminate();
    bool terminated() const { return terminated_; }
    // Whether a quit event has been posted, taken or not.
    bool terminateRequested() const;
    // Sets the terminated flag without a close, as when the desktop session ends.
    void endSession() { terminated_ = true; }
    // Lets pending events through, as a long operation does at its progress reports.
    void processMessages();
    // One turn of the message loop: handles what is pending, waiting for something if nothing is.
    void handleMessage();

    // The default exception display: the text, with a full stop added when its last character sorts
    // after it, under the title, with the stop icon and an OK button.
    void showException(const QString& message);
    void handleException(std::exception_ptr e);
    static QString exceptionText(const QString& message);

    // The done step: hides the application's windows and destroys its components.
    void done();

    // For tests: forget the main form and the terminated flag.
    void resetForTests();

protected:
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    QString title_;
    QIcon icon_;
    TForm* mainForm_ = nullptr;
    bool terminated_ = false;
    bool doneRegistered_ = false;
    int quitsPosted_ = 0;
};

extern TApplication* Application;

// Runs fn; an exception out of it goes to the application's default exception display.
void guarded(const std::function<void()>& fn);

} // namespace vorn::forms
