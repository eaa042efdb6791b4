/*
 * Searches a fault's causes before the fault itself, so the innermost match wins.
 */
#include "model/Fault.h"

namespace morvane {

const TFault* TFault::Find(TKind kind) const {
  for (const TFault& cause : Causes_)
    if (const TFault* found = cause.Find(kind)) return found;
  return Kind_ == kind ? this : nullptr;
}

}  // namespace morvane
