/*
 * Throws EDatabaseError, putting a given component's non-empty name and ": " before the text.
 */
#include "DB.h"

#include "rtl/Component.h"

void DatabaseError(const std::string& message, const TComponent* component) {
  if (component && !component->Name().empty()) throw EDatabaseError(component->Name() + ": " + message);
  throw EDatabaseError(message);
}
