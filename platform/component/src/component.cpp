/*
 * Keeps the ownership tree of components and finds handlers, classes and properties by name
 * through Qt's meta-objects. A constructor enters the component in its owner's list, and its
 * destructor takes it out again, clearing the owner's property of the same name. Names compare
 * without regard to case among siblings, handlers and registered classes, while property names are
 * matched exactly.
 */
#include "vorn/component/component.h"

#include <QHash>
#include <QMetaProperty>
#include <algorithm>

namespace vorn::component {

void TNotifyEvent::operator()(QObject* sender) const {
    // An empty event, or one whose target has been destroyed, does nothing, since the QPointer
    // turns null by itself.
    if (!*this) return;
    method_.invoke(target_.data(), Qt::DirectConnection, Q_ARG(QObject*, sender));
}

TNotifyEvent TNotifyEvent::find(QObject* target, const QString& name) {
    const QMetaObject* meta = target->metaObject();
    const QByteArray wanted = name.toLatin1();
    // Starting at methodOffset() searches the methods of the target's own class only, so inherited
    // handlers are not found.
    for (int i = meta->methodOffset(); i < meta->methodCount(); ++i) {
        const QMetaMethod m = meta->method(i);
        if (m.name().compare(wanted, Qt::CaseInsensitive) == 0 && m.parameterCount() == 1 &&
            m.parameterMetaType(0) == QMetaType::fromType<QObject*>())
            return {target, m};
    }
    return {};
}

TComponent::TComponent(TComponent* owner) : QObject(nullptr) {
    if (owner) owner->insert(this);
}

TComponent::~TComponent() {
    destroyComponents();
    if (owner_) owner_->remove(this);
}

void TComponent::destroyComponents() {
    // The loop ends only because each freed child removes itself from the list in its destructor;
    // a free() override must therefore end in deletion.
    while (!components_.empty())
        components_.back()->free();
}

void TComponent::free() {
    destroyComponents();
    delete this;
}

void TComponent::insert(TComponent* child) {
    child->owner_ = this;
    components_.push_back(child);
}

void TComponent::remove(TComponent* child) {
    // The owner's published reference of the child's name no longer refers to it.
    if (!child->name().isEmpty()) {
        const QByteArray reference = child->name().toLatin1();
        // The property is cleared only if it still points to this child, so one that was
        // redirected to another object keeps its value.
        if (property(reference.constData()).value<QObject*>() == child)
            writeReference(this, reference.constData(), nullptr);
    }
    components_.erase(std::remove(components_.begin(), components_.end(), child), components_.end());
    child->owner_ = nullptr;
}

TComponent* TComponent::findComponent(const QString& name) const {
    for (TComponent* c : components_)
        if (c->name().compare(name, Qt::CaseInsensitive) == 0) return c;
    return nullptr;
}

void TComponent::setName(const QString& name) {
    if (name == objectName()) return;
    if (owner_ && !name.isEmpty()) {
        TComponent* other = owner_->findComponent(name);
        // Finding itself is allowed, so a component can change just the case of its name, as from
        // "edit1" to "Edit1".
        if (other && other != this)
            throw EComponentError(QStringLiteral("A component named %1 already exists").arg(name));
    }
    setObjectName(name);
}

namespace {
QHash<QString, const QMetaObject*>& registry() {
    // Built on first use, so classes can be registered during static initialization in whatever
    // order the files run.
    static QHash<QString, const QMetaObject*> classes;
    return classes;
}
} // namespace

QString plainClassName(const QMetaObject& meta) {
    const QString full = QString::fromLatin1(meta.className());
    const auto colon = full.lastIndexOf(QLatin1String("::"));
    return colon < 0 ? full : full.mid(colon + 2);
}

void registerClass(const QMetaObject& meta) {
    // Classes from different namespaces share one key when their plain names match, and the later
    // registration replaces the earlier.
    registry().insert(plainClassName(meta).toLower(), &meta);
}

const QMetaObject* findClass(const QString& name) {
    return registry().value(name.toLower(), nullptr);
}

bool writeReference(QObject* object, const char* property, QObject* value) {
    const QMetaObject* meta = object->metaObject();
    const int index = meta->indexOfProperty(property);
    if (index < 0) return false;
    const QMetaProperty prop = meta->property(index);
    const QMetaObject* wanted = prop.metaType().metaObject();
    if (!(prop.metaType().flags() & QMetaType::PointerToQObject) || !wanted) return false;
    // A null value skips the class check, which is how remove() clears a reference.
    if (value && !value->metaObject()->inherits(wanted)) return false;
    // Every object pointer has the same representation, so the value is stored as the property's type.
    return prop.write(object, QVariant(prop.metaType(), &value));
}

} // namespace vorn::component
