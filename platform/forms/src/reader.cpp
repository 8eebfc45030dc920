#include "vorn/forms/reader.h"

#include "vorn/forms/form.h"

#include <QFile>
#include <QMetaProperty>

namespace vorn::forms {

namespace {

struct Value;
struct Property {
    QString name;
    std::shared_ptr<Value> value;
};

struct Value {
    enum Kind { Integer, Float, String, Ident, Set, List, Collection, Binary } kind = Integer;
    qlonglong integer = 0;
    double real = 0;
    QString text;                             // String, Ident
    QStringList names;                        // Set
    std::vector<Value> list;                  // List
    std::vector<std::vector<Property>> items; // Collection
};

struct Object {
    QString name, className;
    std::vector<Property> properties;
    std::vector<Object> children;
    int line = 0;
};

class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    Object parseRoot() {
        Object root = parseObject();
        skipSpace();
        if (pos_ < s_.size()) fail(QStringLiteral("text after the last end"));
        return root;
    }

private:
    [[noreturn]] void fail(const QString& what) const {
        throw EReadError(QStringLiteral("Error reading the description, line %1: %2").arg(line_).arg(what));
    }

    void skipSpace() {
        while (pos_ < s_.size()) {
            const QChar c = s_[pos_];
            if (c == QLatin1Char('\n')) ++line_;
            if (c.isSpace())
                ++pos_;
            else if (c == QLatin1Char('/') && pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('/')) {
                while (pos_ < s_.size() && s_[pos_] != QLatin1Char('\n'))
                    ++pos_;
            } else
                break;
        }
    }

    bool peek(QChar c) {
        skipSpace();
        return pos_ < s_.size() && s_[pos_] == c;
    }

    void expect(QChar c) {
        if (!peek(c)) fail(QStringLiteral("'%1' expected").arg(c));
        ++pos_;
    }

    static bool identChar(QChar c) {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.');
    }

    QString ident() {
        skipSpace();
        const qsizetype start = pos_;
        while (pos_ < s_.size() && identChar(s_[pos_]))
            ++pos_;
        if (start == pos_) fail(QStringLiteral("identifier expected"));
        return s_.mid(start, pos_ - start);
    }

    bool atKeyword(const char* word) {
        skipSpace();
        const QString w = QString::fromLatin1(word);
        if (s_.mid(pos_, w.size()).compare(w, Qt::CaseInsensitive) != 0) return false;
        const qsizetype after = pos_ + w.size();
        return after >= s_.size() || !identChar(s_[after]);
    }

    Object parseObject() {
        if (!atKeyword("object") && !atKeyword("inherited")) fail(QStringLiteral("'object' expected"));
        ident();
        Object o;
        o.line = line_;
        o.name = ident();
        if (peek(QLatin1Char(':'))) {
            ++pos_;
            o.className = ident();
        } else {
            o.className = o.name;
            o.name.clear();
        }
        while (!atKeyword("end")) {
            if (pos_ >= s_.size()) fail(QStringLiteral("'end' expected"));
            if (atKeyword("object") || atKeyword("inherited"))
                o.children.push_back(parseObject());
            else
                o.properties.push_back(parseProperty());
        }
        ident(); // end
        return o;
    }

    Property parseProperty() {
        Property p;
        p.name = ident();
        expect(QLatin1Char('='));
        p.value = std::make_shared<Value>(parseValue());
        return p;
    }

    QString parseString() {
        QString out;
        for (;;) {
            skipSpace();
            if (pos_ < s_.size() && s_[pos_] == QLatin1Char('\'')) {
                ++pos_;
                for (;;) {
                    if (pos_ >= s_.size() || s_[pos_] == QLatin1Char('\n'))
                        fail(QStringLiteral("unterminated string"));
                    if (s_[pos_] == QLatin1Char('\'')) {
                        if (pos_ + 1 < s_.size() && s_[pos_ + 1] == QLatin1Char('\'')) {
                            out += QLatin1Char('\'');
                            pos_ += 2;
                            continue;
                        }
                        ++pos_;
                        break;
                    }
                    out += s_[pos_++];
                }
            } else if (pos_ < s_.size() && s_[pos_] == QLatin1Char('#')) {
                ++pos_;
                const qsizetype start = pos_;
                while (pos_ < s_.size() && s_[pos_].isDigit())
                    ++pos_;
                bool ok = false;
                const uint code = s_.mid(start, pos_ - start).toUInt(&ok);
                if (!ok || code > 0xFFFF) fail(QStringLiteral("bad character code"));
                out += QChar(static_cast<char16_t>(code));
            } else
                break;
            // Long strings continue on the next line after a '+'.
            if (peek(QLatin1Char('+'))) {
                ++pos_;
                continue;
            }
            skipSpace();
            if (pos_ < s_.size() && (s_[pos_] == QLatin1Char('\'') || s_[pos_] == QLatin1Char('#'))) continue;
            break;
        }
        return out;
    }

    Value parseValue() {
        skipSpace();
        if (pos_ >= s_.size()) fail(QStringLiteral("value expected"));
        const QChar c = s_[pos_];
        Value v;
        if (c == QLatin1Char('\'') || c == QLatin1Char('#')) {
            v.kind = Value::String;
            v.text = parseString();
        } else if (c == QLatin1Char('[')) {
            ++pos_;
            v.kind = Value::Set;
            while (!peek(QLatin1Char(']'))) {
                v.names << ident();
                if (peek(QLatin1Char(',')))
                    ++pos_;
                else if (!peek(QLatin1Char(']')))
                    fail(QStringLiteral("',' or ']' expected"));
            }
            ++pos_;
        } else if (c == QLatin1Char('(')) {
            ++pos_;
            v.kind = Value::List;
            while (!peek(QLatin1Char(')')))
                v.list.push_back(parseValue());
            ++pos_;
        } else if (c == QLatin1Char('<')) {
            ++pos_;
            v.kind = Value::Collection;
            while (!peek(QLatin1Char('>'))) {
                if (!atKeyword("item")) fail(QStringLiteral("'item' expected"));
                ident();
                std::vector<Property> item;
                while (!atKeyword("end")) {
                    if (pos_ >= s_.size()) fail(QStringLiteral("'end' expected"));
                    item.push_back(parseProperty());
                }
                ident();
                v.items.push_back(std::move(item));
            }
            ++pos_;
        } else if (c == QLatin1Char('{')) {
            ++pos_;
            v.kind = Value::Binary;
            const qsizetype end = s_.indexOf(QLatin1Char('}'), pos_);
            if (end < 0) fail(QStringLiteral("'}' expected"));
            v.text = s_.mid(pos_, end - pos_).simplified().remove(QLatin1Char(' '));
            pos_ = end + 1;
        } else if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('$')) {
            const qsizetype start = pos_;
            ++pos_;
            while (pos_ < s_.size() && (s_[pos_].isLetterOrNumber() || s_[pos_] == QLatin1Char('.')))
                ++pos_;
            QString number = s_.mid(start, pos_ - start);
            bool ok = false;
            if (number.contains(QLatin1Char('.'))) {
                v.kind = Value::Float;
                v.real = number.toDouble(&ok);
            } else if (number.startsWith(QLatin1Char('$')) || number.startsWith(QLatin1String("-$"))) {
                const bool negative = number.startsWith(QLatin1Char('-'));
                v.integer = number.mid(negative ? 2 : 1).toLongLong(&ok, 16) * (negative ? -1 : 1);
            } else {
                v.integer = number.toLongLong(&ok);
            }
            if (!ok) fail(QStringLiteral("bad number %1").arg(number));
        } else {
            v.kind = Value::Ident;
            v.text = ident();
        }
        return v;
    }

    const QString& s_;
    qsizetype pos_ = 0;
    int line_ = 1;
};

QMetaProperty findProperty(const QObject* object, const QString& name) {
    const QMetaObject* meta = object->metaObject();
    for (int i = 0; i < meta->propertyCount(); ++i)
        if (QString::fromLatin1(meta->property(i).name()).compare(name, Qt::CaseInsensitive) == 0)
            return meta->property(i);
    return {};
}

class Loader {
public:
    explicit Loader(component::TComponent* root) : root_(root) {}

    std::vector<component::TComponent*> load(const Object& description) {
        if (description.className.compare(component::plainClassName(*root_->metaObject()),
                                          Qt::CaseInsensitive) != 0)
            throw EReadError(
                QStringLiteral("The description is of class %1, not %2")
                    .arg(description.className, component::plainClassName(*root_->metaObject())));
        root_->beginLoading();
        read_.push_back(root_);
        if (!description.name.isEmpty()) root_->setName(description.name);
        apply(root_, description.properties, root_->name());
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
        const int index = root_->metaObject()->indexOfProperty(o.name.toLatin1().constData());
        if (index >= 0) {
            const QMetaObject* declared = root_->metaObject()->property(index).metaType().metaObject();
            if (declared &&
                component::plainClassName(*declared).compare(o.className, Qt::CaseInsensitive) == 0)
                return declared;
        }
        return component::findClass(o.className);
    }

    void create(const Object& o, TForm* parent) {
        const QMetaObject* meta = classOf(o);
        if (!meta) fail(o.name, QStringLiteral("Class %1 not found").arg(o.className));
        QObject* made = meta->newInstance(Q_ARG(vorn::component::TComponent*, root_));
        auto* component = qobject_cast<component::TComponent*>(made);
        if (!component) {
            delete made;
            fail(o.name, QStringLiteral("Class %1 cannot be created").arg(o.className));
        }
        component->beginLoading();
        read_.push_back(component);
        component->setName(o.name);
        const QByteArray reference = o.name.toLatin1();
        if (root_->metaObject()->indexOfProperty(reference.constData()) >= 0 &&
            !component::writeReference(root_, reference.constData(), component))
            fail(o.name, QStringLiteral("the reference %1 is not of class %2").arg(o.name, o.className));
        if (auto* control = qobject_cast<TControl*>(component); control && parent) control->setParent(parent);
        apply(component, o.properties, o.name);
        for (const Object& child : o.children)
            create(child, qobject_cast<TForm*>(component) ? qobject_cast<TForm*>(component) : parent);
    }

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
            if (designPosition && v.kind == Value::Integer) return;
            fail(where, QStringLiteral("Property %1 does not exist").arg(name));
        }
        const QVariant value = convert(object, prop, v, where);
        if (value.isValid() && !prop.write(object, value))
            fail(where, QStringLiteral("Invalid property value"));
    }

    QVariant convert(QObject* object, const QMetaProperty& prop, const Value& v, const QString& where) {
        const QMetaType type = prop.metaType();
        auto wrong = [&]() -> QVariant { fail(where, QStringLiteral("Invalid property value")); };
        if (type == QMetaType::fromType<component::TNotifyEvent>()) {
            if (v.kind != Value::Ident) return wrong();
            component::TNotifyEvent event = component::TNotifyEvent::find(root_, v.text);
            if (!event) fail(where, QStringLiteral("Method %1 not found").arg(v.text));
            return QVariant::fromValue(event);
        }
        if (prop.isFlagType()) {
            if (v.kind != Value::Set) return wrong();
            const QMetaEnum e = prop.enumerator();
            int bits = 0;
            for (const QString& n : v.names) {
                bool ok = false;
                bits |= e.keyToValue(n.toLatin1().constData(), &ok);
                if (!ok) fail(where, QStringLiteral("Invalid property value %1").arg(n));
            }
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
            if (v.kind != Value::Integer || v.integer < INT_MIN || v.integer > INT_MAX) return wrong();
            return static_cast<int>(v.integer);
        case QMetaType::Double:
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
            auto* collection = qobject_cast<component::TCollection*>(prop.read(object).value<QObject*>());
            if (!collection) return wrong();
            collection->clear();
            for (const auto& item : v.items)
                apply(collection->add(), item, where);
            return {}; // filled in place
        }
        return wrong();
    }

    component::TComponent* root_;
    std::vector<component::TComponent*> read_;
};

} // namespace

std::vector<component::TComponent*> readComponent(component::TComponent* root, const QString& text) {
    const Object description = Parser(text).parseRoot();
    return Loader(root).load(description);
}

std::vector<component::TComponent*> readComponentResource(component::TComponent* root, const QString& key) {
    QFile file(QStringLiteral(":/descriptions/") + key);
    if (!file.open(QIODevice::ReadOnly)) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(key));
    return readComponent(root, QString::fromUtf8(file.readAll()));
}

} // namespace vorn::forms
