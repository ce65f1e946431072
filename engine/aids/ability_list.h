// The abilities: tools picked from the GUI's abilities panel and used on the
// scene like an item on the pointer. Only the lookup of an ability's picture
// is here so far; the list itself comes with the abilities panel.
#pragma once

class cGraphics;
class cObject;

// With own set, the object's first graphic; otherwise the first graphic of
// the GUI root's descendant of the object's name. Null when there is none.
cGraphics* GetFirstGraphicsInGui(cObject* object, bool own);
