/*
 * Registers four object kinds by name, each with an instance of Make as its creator, which returns
 * a new heap object as a cObject pointer.
 */
#include "objects/mesh_kinds.h"

#include "objects/alpha_mask.h"
#include "objects/cloth.h"
#include "objects/distortion.h"
#include "objects/surface.h"
#include "scene/object_factory.h"

namespace {

template <class T>
cObject* Make() {
    return new T();
}

}  // namespace

void RegisterMeshKinds() {
    RegisterObjectKind("cloth", &Make<cCloth>);
    RegisterObjectKind("alphamask", &Make<cAlphaMask>);
    RegisterObjectKind("distortion", &Make<cDistortion>);
    RegisterObjectKind("surface", &Make<cSurface>);
}
