#include "aids/ability_list.h"

#include "scene/object.h"
#include "script/script_host.h"

cGraphics* GetFirstGraphicsInGui(cObject* object, bool own) {
    if (!object) return nullptr;
    if (own) return object->GetGraphicsAt(0);
    cObject* gui = GetScriptHost().GetGuiRoot();
    cObject* named = gui ? gui->FindChild(object->GetName(), true) : nullptr;
    return named ? named->GetGraphicsAt(0) : nullptr;
}
