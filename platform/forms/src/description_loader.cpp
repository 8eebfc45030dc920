// The loader of stored descriptions: creates the components by class name, binds them to the root's
// published references and sets their properties and events by name.
#include "description.h"

#include "vorn/forms/form.h"
#include "vorn/forms/reader.h"

#include <QMetaProperty>
#include <climits>

namespace vorn::forms::description {

namespace {

// Finds a property by name without regard to case, inherited ones included. Qt's own
// indexOfProperty() is case-sensitive, hence the walk. Returns an invalid property when nothing
// matches, which set() tests for.
QMetaProperty findProperty(const QObject* object, const QString& name) {
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return {};
}

// Carries out one load: root_ is borrowed from the caller, and read_ gathers the objects in the
// order they are met. A second load() on the same Loader would append to the first result.
class Loader {
public:
    explicit Loader(component::TComponent* root) : root_(root) {}

    std::vector<component::TComponent*> load(const Object& description) {
        // Checked before the root is touched, so a description of another class leaves it
        // unchanged.
        if (description.className.compare(component::plainClassName(*root_->metaObject()),
                                          Qt::CaseInsensitive) != 0)
            throw EReadError(
                QStringLiteral("The description is of class %1, not %2")
                    .arg(description.className, component::plainClassName(*root_->metaObject())));
        root_->beginLoading();
        read_.push_back(root_);
        // A description without a name keeps the root's present one, which then also begins the
        // paths in error messages.
        if (!description.name.isEmpty()) root_->setName(description.name);
        apply(root_, description.properties, root_->name());
        // If the root is not a form the cast gives null, and controls directly below it are
        // created without a parent.
        for (const Object& child : description.children)
            create(child, qobject_cast<TForm*>(root_));
        return read_;
    }

private:
    [[noreturn]] static void fail(const QString& where, const QString& what) {
        throw EReadError(QStringLiteral("Error reading %1: %2").arg(where, what));
    }

    // The class of a component: the class of the root's published reference of its name, as the
    // reference declares it, else the class registered under that name.
    const QMetaObject* classOf(const Object& o) const {
        // The lookup is case-sensitive, unlike findProperty(). A reference whose declared class
        // has another name is passed over here; the registry then decides, and create() still
        // checks that the object fits the reference.
        const int index = root_->metaObject()->indexOfProperty(o.name.toLatin1().constData());
        if (index >= 0) {
            const QMetaObject* declared = root_->metaObject()->property(index).metaType().metaObject();
            if (declared &&
                component::plainClassName(*declared).compare(o.className, Qt::CaseInsensitive) == 0)
                return declared;
        }
        return component::findClass(o.className);
    }

    // Creates one object and then, recursively, those nested in it. `parent` is the form that
    // receives controls; the owner is root_ at every depth. A failure throws out of the whole
    // load, with no undoing of the objects already made.
    void create(const Object& o, TForm* parent) {
        const QMetaObject* meta = classOf(o);
        if (!meta) fail(o.name, QStringLiteral("Class %1 not found").arg(o.className));
        // Needs an invokable constructor that takes the owner. Without one newInstance() returns
        // null, which the cast below passes on and the delete accepts.
        QObject* made = meta->newInstance(Q_ARG(vorn::component::TComponent*, root_));
        auto* component = qobject_cast<component::TComponent*>(made);
        if (!component) {
            delete made;
            fail(o.name, QStringLiteral("Class %1 cannot be created").arg(o.className));
        }
        // Comes before any property is set, so that setters which look at loading(), such as
        // TLabel::setCaption(), put off their work until loaded().
        component->beginLoading();
        read_.push_back(component);
        component->setName(o.name);
        const QByteArray reference = o.name.toLatin1();
        // A published reference is optional: with no property of that name the object is simply
        // not bound, but one that refuses the object is an error.
        if (root_->metaObject()->indexOfProperty(reference.constData()) >= 0 &&
            !component::writeReference(root_, reference.constData(), component))
            fail(o.name, QStringLiteral("the reference %1 is not of class %2").arg(o.name, o.className));
        if (auto* control = qobject_cast<TControl*>(component); control && parent) control->setParent(parent);
        apply(component, o.properties, o.name);
        // A nested form becomes the parent of the controls inside it; below any other component
        // they go to the form that surrounds it.
        for (const Object& child : o.children)
            create(child, qobject_cast<TForm*>(component) ? qobject_cast<TForm*>(component) : parent);
    }

    // Sets the properties in stored order, extending the path for error messages: Caption of
    // Button1 is reported as Button1.Caption.
    void apply(QObject* object, const std::vector<Property>& properties, const QString& where) {
        for (const Property& p : properties)
            set(object, p.name, *p.value, where + QLatin1Char('.') + p.name);
    }

    void set(QObject* object, const QString& name, const Value& v, const QString& where) {
        const QMetaProperty prop = findProperty(object, name);
        if (!prop.isValid()) {
            // Components without a window keep a design position that means nothing at run time.
            const bool designPosition = (name.compare(QLatin1String("Left"), Qt::CaseInsensitive) == 0 ||
                                         name.compare(QLatin1String("Top"), Qt::CaseInsensitive) == 0) &&
                                        !qobject_cast<TControl*>(object) && !qobject_cast<TForm*>(object);
            // Only an integer is passed over; a Left of another kind still ends in the error
            // below.
            if (designPosition && v.kind == Value::Integer) return;
            fail(where, QStringLiteral("Property %1 does not exist").arg(name));
        }
        const QVariant value = convert(object, prop, v, where);
        // An invalid variant means that convert() has already filled a collection in place, so
        // there is nothing to write.
        if (value.isValid() && !prop.write(object, value))
            fail(where, QStringLiteral("Invalid property value"));
    }

    // Turns a parsed value into a variant of the property's type, or raises EReadError. The type
    // decides which kinds of value are accepted, and the order of the tests matters.
    QVariant convert(QObject* object, const QMetaProperty& prop, const Value& v, const QString& where) {
        const QMetaType type = prop.metaType();
        // Never returns, as fail() throws; the QVariant return type only lets callers write
        // `return wrong()`.
        auto wrong = [&]() -> QVariant { fail(where, QStringLiteral("Invalid property value")); };
        if (type == QMetaType::fromType<component::TNotifyEvent>()) {
            if (v.kind != Value::Ident) return wrong();
            // Handlers are looked up on the root, whichever object the event belongs to.
            component::TNotifyEvent event = component::TNotifyEvent::find(root_, v.text);
            if (!event) fail(where, QStringLiteral("Method %1 not found").arg(v.text));
            return QVariant::fromValue(event);
        }
        // Tested before isEnumType(), which is also true for flags and would refuse the set.
        if (prop.isFlagType()) {
            if (v.kind != Value::Set) return wrong();
            const QMetaEnum e = prop.enumerator();
            // Starting from zero makes an empty set clear all flags. [ofReadOnly, ofHideReadOnly]
            // gives 1 | 4 = 5. Unlike property names, the flag names must match in case.
            int bits = 0;
            for (const QString& n : v.names) {
                bool ok = false;
                bits |= e.keyToValue(n.toLatin1().constData(), &ok);
                if (!ok) fail(where, QStringLiteral("Invalid property value %1").arg(n));
            }
            // Built with the property's own type, so the variant holds the flags type and not a
            // plain int.
            return QVariant(type, &bits);
        }
        if (prop.isEnumType()) {
            if (v.kind != Value::Ident) return wrong();
            bool ok = false;
            const int value = prop.enumerator().keyToValue(v.text.toLatin1().constData(), &ok);
            if (!ok) fail(where, QStringLiteral("Invalid property value %1").arg(v.text));
            return QVariant(type, &value);
        }
        switch (type.id()) {
        case QMetaType::Bool:
            if (v.kind == Value::Ident && v.text.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0)
                return true;
            if (v.kind == Value::Ident && v.text.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0)
                return false;
            return wrong();
        case QMetaType::Int:
            // The parser reads 64-bit integers, so the range is checked before narrowing:
            // 2147483648 is refused, not wrapped.
            if (v.kind != Value::Integer || v.integer < INT_MIN || v.integer > INT_MAX) return wrong();
            return static_cast<int>(v.integer);
        case QMetaType::Double:
            // A whole number may be stored without a decimal point, so 12 is accepted as 12.0.
            if (v.kind == Value::Integer) return static_cast<double>(v.integer);
            if (v.kind == Value::Float) return v.real;
            return wrong();
        case QMetaType::QString:
            if (v.kind != Value::String) return wrong();
            return v.text;
        case QMetaType::QStringList: {
            if (v.kind != Value::List) return wrong();
            QStringList list;
            for (const Value& item : v.list) {
                if (item.kind != Value::String) return wrong();
                list << item.text;
            }
            return list;
        }
        default:
            break;
        }
        if (v.kind == Value::Collection && type.metaObject()) {
            // The collection already belongs to the object and is reached through the property; it
            // is filled, not replaced.
            auto* collection = qobject_cast<component::TCollection*>(prop.read(object).value<QObject*>());
            if (!collection) return wrong();
            // Items present before loading would otherwise stay in front of the stored ones.
            collection->clear();
            for (const auto& item : v.items)
                apply(collection->add(), item, where);
            return {}; // filled in place
        }
        // Reached by any pairing without a conversion; Binary values end in this error for every
        // property type.
        return wrong();
    }

    component::TComponent* root_;
    std::vector<component::TComponent*> read_;
};

} // namespace

std::vector<component::TComponent*> load(component::TComponent* root, const Object& description) {
    // A fresh Loader for each call, so that read_ starts empty.
    return Loader(root).load(description);
}

} // namespace vorn::forms::description
