// The controller library and the controller pool.
//
// Controller files ("root/objects/object" elements, each with an `id` and a
// `Transform` child) are read once per path and kept, also when reading
// failed, until FreeControllerLibrary. Runtime controllers come from a free
// list; released ones are reset and go back to it.
#pragma once

#include <cstddef>
#include <string>

class cTransformController;
class cXmlDocument;

// A new controller for the `object` element with that id (exact comparison)
// in the file; reference count 1, no target. Null when the file did not load
// or no element carries the id; the pool is then left as it was.
cTransformController* GetController(const std::string& path, const std::string& id);
// Reads the file into the library now, when it is not there yet.
void PreloadControllerFile(const std::string& path);
// The library's document of the file, read now when it is not there yet. An
// animator reads its own settings from the file its controllers come from,
// so each flight of a kind reads no file.
const cXmlDocument& GetControllerFile(const std::string& path);
// A reset controller from the free list, or a new one.
cTransformController* NewTransformController();
// Shut-down: drops every cached file and every pooled controller; from now on
// a controller released to 0 is destroyed instead of pooled.
void FreeControllerLibrary();

// Controllers waiting on the free list.
size_t GetFreeControllerCount();
// Whether the library holds an entry for the path (loaded or not).
bool IsControllerFileCached(const std::string& path);
// Tests: frees everything and makes the library usable again.
void ResetControllerLibraryForTests();
