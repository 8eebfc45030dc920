#pragma once
// Components: named objects owned by another component, with published properties that a stored
// description sets by name, and events bound by name to handlers of the description's root.
#include "vorn/rtl/exception.h"

#include <QMetaMethod>
#include <QObject>
#include <QPointer>
#include <vector>

namespace vorn::component {

VORN_EXCEPTION_CLASS(EComponentError, rtl::Exception);

// An event with one argument, the object that raised it: a handler of a component, named.
class TNotifyEvent {
public:
    TNotifyEvent() = default;
    TNotifyEvent(QObject* target, QMetaMethod method) : target_(target), method_(method) {}
    explicit operator bool() const { return target_ && method_.isValid(); }
    friend bool operator==(const TNotifyEvent& a, const TNotifyEvent& b) {
        return a.target_ == b.target_ && a.method_ == b.method_;
    }
    QString handlerName() const {
        return method_.isValid() ? QString::fromLatin1(method_.name()) : QString();
    }
    // Runs the handler. Exceptions pass to the caller.
    void operator()(QObject* sender) const;
    // The handler named `name` with one QObject* argument on `target`, or an empty event.
    static TNotifyEvent find(QObject* target, const QString& name);

private:
    QPointer<QObject> target_;
    QMetaMethod method_;
};

class TComponent : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ name WRITE setName)

public:
    Q_INVOKABLE explicit TComponent(vorn::component::TComponent* owner);
    // Destroys the owned components, the last created first.
    ~TComponent() override;

    TComponent* owner() const { return owner_; }
    const std::vector<TComponent*>& components() const { return components_; }
    TComponent* findComponent(const QString& name) const;

    QString name() const { return objectName(); }
    void setName(const QString& name);

    // While a stored description is read into the component.
    bool loading() const { return loading_; }
    void beginLoading() { loading_ = true; }
    // Called once the whole description is read, in the order the objects were read.
    virtual void loaded() { loading_ = false; }

    // Takes the component apart while its whole class is still alive (so that handlers and
    // published references still resolve), then deletes it.
    virtual void free();

protected:
    void destroyComponents();

private:
    void insert(TComponent* child);
    void remove(TComponent* child);

    TComponent* owner_ = nullptr;
    std::vector<TComponent*> components_;
    bool loading_ = false;
};

// A list of items that a description streams as `< item ... end >`.
class TCollection : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;
    virtual QObject* add() = 0;
    virtual void clear() = 0;
    virtual int count() const = 0;
};

// The classes a description may name, by their plain class name.
void registerClass(const QMetaObject& meta);
template <class T> void registerClass() {
    registerClass(T::staticMetaObject);
}
const QMetaObject* findClass(const QString& name);
// A meta-object's class name without its namespace.
QString plainClassName(const QMetaObject& meta);

// Writes a pointer to `value` into a published property of an object-pointer type; false when the
// property is of another kind or `value` is of another class.
bool writeReference(QObject* object, const char* property, QObject* value);

} // namespace vorn::component

Q_DECLARE_METATYPE(vorn::component::TNotifyEvent)
