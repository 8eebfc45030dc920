#pragma once
// A stored description as the parser reads it and the loader applies it (reader.h gives its form).
#include "vorn/component/component.h"

#include <QString>
#include <QStringList>
#include <memory>
#include <vector>

namespace vorn::forms::description {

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
};

// Parses the whole text: one root object and nothing after its end. Raises EReadError with the line.
Object parse(const QString& text);

// Creates, names, binds and sets up the objects of `description` in `root`, whose class it must name.
// Returns every object read, the root first, in the order read; their loading is not yet completed.
std::vector<component::TComponent*> load(component::TComponent* root, const Object& description);

} // namespace vorn::forms::description
