// Read-only queries over objects' event handlers: what an object would do if
// the player clicked it, without running anything.
#pragma once

#include <vector>

class cObject;

// Appends every hintable object of the tree (visible, enabled, hint priority
// not 0) that has an "OnMouseClick" handler and is named like a loaded
// location. Modal children are passed over; other children are searched when
// descendWhenHidden is set or their parent is visible (below the first level
// only under visible parents).
void CollectLocationLinks(cObject* object, std::vector<cObject*>& links, bool descendWhenHidden);
