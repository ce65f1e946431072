// The mesh and texture kinds of this folder enter the object factory here:
// "cloth" 11, "alphamask" 14, "distortion" 15 and "surface" 16. Start-up
// calls it before anything loads an object file.
#pragma once

void RegisterMeshKinds();
