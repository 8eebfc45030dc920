#pragma once
// The reader of stored descriptions: text in `object Name: Class ... end` form.
//
//   object Name: Class          a component; nested objects are owned by the root
//     Prop = 12                 integers, 'strings' (joined with + and #nn codes), identifiers
//     Prop = [a, b]             sets
//     Prop = ( 'x' 'y' )        string lists
//     Prop = < item ... end >   collections
//   end
//
// Components are created by class name from the registry, named, bound to the root's published
// reference of the same name, and given their properties by name; events are bound to the root's
// handlers by name.
#include "vorn/component/component.h"

#include <vector>

namespace vorn::forms {

VORN_EXCEPTION_CLASS(EReadError, rtl::Exception);
VORN_EXCEPTION_CLASS(EResNotFound, rtl::Exception);

// Reads `text` into `root`. Returns every object read, the root first, in the order read; their
// loading is not yet completed (the caller calls loaded() on each).
std::vector<component::TComponent*> readComponent(component::TComponent* root, const QString& text);

// Reads the description stored as a resource under `key` (e.g. TDFUNZIPUPDATE).
std::vector<component::TComponent*> readComponentResource(component::TComponent* root, const QString& key);

} // namespace vorn::forms
