#pragma once
// Message objects for the bindings' tests: every property filled with a value of its kind, and
// the round trip of every class a unit registers.
#include <cstddef>
#include <memory>
#include <string>

#include "soap/Remotable.h"

// Fills every property of an object with a value of its kind; objects and arrays of objects get
// children down to `depth` levels (below that, required objects stay nil and optional ones unset).
void Fill(soap::TRemotable& o, int depth);

// Writes every class the unit registers (type and element classes), new and filled, reads each
// back into the same class and writes it again unchanged; answers how many classes it wrote.
int RoundTripEveryClass(const std::string& unit);

// Frees the object and checks that it released, of what it owns itself, first the items of its
// object arrays and then its single objects, each in property order, and itself last (what
// those release in turn comes between); answers how many items and single objects it held.
struct TReleased {
  std::size_t items = 0, objects = 0;
};
TReleased ExpectReleaseOrder(std::unique_ptr<soap::TRemotable> object);
