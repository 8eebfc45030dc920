// Reading a stored description: the parser (description_parser.cpp), then the loader
// (description_loader.cpp).
#include "vorn/forms/reader.h"

#include "description.h"

#include <QFile>

namespace vorn::forms {

std::vector<component::TComponent*> readComponent(component::TComponent* root, const QString& text) {
    // Parsing ends before load first gets the root, so a parse that throws leaves the root
    // untouched.
    return description::load(root, description::parse(text));
}

// Resource paths are case-sensitive: TForm::readDescription passes its class name in upper case,
// and the stored name must match.
std::vector<component::TComponent*> readComponentResource(component::TComponent* root, const QString& key) {
    QFile file(QStringLiteral(":/descriptions/") + key);
    if (!file.open(QIODevice::ReadOnly)) throw EResNotFound(QStringLiteral("Resource %1 not found").arg(key));
    return readComponent(root, QString::fromUtf8(file.readAll()));
}

} // namespace vorn::forms
