// Read-only queries over objects' event handlers: what an object would do if
// the player clicked it or used an item on it, without running anything. The
// hint, the click handling, the map and the autoplay driver decide what to do
// with the answers.
//
// Terms used below for an action list: it shows something (a "ShowObject"
// with value true), enables something (an "EnableObject" with value true),
// gives an item ("AddToInventory"), takes an item ("RemoveFromInventory"),
// puts an object on the cursor ("SetObjectOnCursor") or starts a timer
// ("StartTimer"). A hintable object is visible, enabled and has a hint
// priority other than 0.
//
// Item uses are announced to "OnUseItem" handlers through flags named "inv_"
// and the item; queries that look at such a handler raise the flag while they
// collect its actions and always give it its former value back (a flag that
// did not exist is left existing, false).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class cObject;
class cActionRecord;
class cConditionalBlock;

// The hint states the classification gives, lowest sorted first.
struct HintState {
    enum : int32_t {
        Unclassified = -1,
        // An item can be used on it, or a branch of its click handler acts.
        Branch = 0,
        // Its click handler itself acts.
        Click = 1,
        // Clicking it gives an item usable on another object of the list.
        GivesUsableItem = 3,
        // Its hint priority is above 100.
        Priority = 4,
    };
};

// Every action of the kind that a handler of the object's tree could run,
// whatever its conditions, in tree and document order: each handler's own
// actions, then its blocks' actions, else actions, nested and elif blocks.
void CollectActionsOfKind(const cObject& root, int32_t kind, std::vector<const cActionRecord*>& actions);

// The list holds a record of the kind; for "ShowObject" and "EnableObject"
// its value must be true.
bool HasActionOfKind(int32_t kind, const std::vector<cActionRecord*>& actions);

// The first object that a "ShowObject" (value true) of the list names, seen
// from the base object, that is modal and has a close button; stored in
// window when given. False without a base object or such an object.
bool FindOpenedModalObject(cObject* base, const std::vector<cActionRecord*>& actions, cObject** window);

// The "inv_" names the object's "OnUseItem" blocks test: every one (all), or
// only those under which the block would show, enable, give, take or start a
// timer. The handler's own top-level actions are not looked at.
void CollectUsableItemNames(cObject* object, std::vector<std::string>& names, bool all);
// The same for one block and, recursively, its nested blocks.
void CollectBlockItemNames(cConditionalBlock& block, std::vector<std::string>& names, bool all);

// The first item-use candidate of the object that the player holds: shown by
// the inventory's helper slot or clues, or held whole. Stored in name when
// given.
bool FindUsableInventoryItem(cObject* object, std::string* name);

// Classifies the hint targets of the object's tree into the list (hint state
// set on each): see the hint states above. Without descendAfterHit the
// subtree of a target is not searched. Modal children are passed over;
// children are searched when descendWhenHidden is set or their parent is
// visible (below the first level only under visible parents).
void CollectHintTargets(cObject* base, cObject* object, std::vector<cObject*>& targets, bool descendAfterHit,
                        bool descendWhenHidden);
// The same restricted to plain objects (class code 0) for the click and item
// tests; a priority target goes to the end, the search always goes on below a
// target, and modal children are searched too.
void CollectPlainHintTargets(cObject* base, cObject* object, std::vector<cObject*>& targets, bool descendWhenHidden);
// Every hintable object whose click handler opens a modal window with a close
// button, and that window, in two parallel lists. Children as above.
void CollectModalOpeners(cObject* base, cObject* object, std::vector<cObject*>& openers,
                         std::vector<cObject*>& windows, bool descendWhenHidden);

// Appends every hintable object of the tree (visible, enabled, hint priority
// not 0) that has an "OnMouseClick" handler and is named like a loaded
// location. Modal children are passed over; other children are searched when
// descendWhenHidden is set or their parent is visible (below the first level
// only under visible parents).
void CollectLocationLinks(cObject* object, std::vector<cObject*>& links, bool descendWhenHidden);

// Depth-first (an object before its children) the first object one of whose
// handlers (events 0 to 41), or the actions or else-actions of one of their
// top-level blocks, hold a "ShowObject" with value true of that path, an
// "EnableObject" of that path whatever its value, or an "AddToInventory" of
// that item. Null when none.
cObject* FindObjectShowingName(cObject* object, const std::string& name);
cObject* FindObjectEnablingName(cObject* object, const std::string& name);
cObject* FindObjectGivingItem(cObject* object, const std::string& item);

// What the object's click hands the player: the item of the first
// "AddToInventory" (passed over with skipItems), or the object a
// "SetObjectOnCursor" carries (the object itself for an empty path); its own
// actions first, then each top-level block's collected actions.
std::optional<std::string> GetActionTargetText(cObject* object, bool skipItems);

// The first object of the tree (itself, then its visible children, depth
// first) that is enabled and whose "OnUseItem" blocks, with the item flag
// raised, would show, enable, give or take something.
cObject* FindItemUseTarget(cObject* object, const std::string& itemFlag);

// Marks as GivesUsableItem every target whose click gives an item another
// target of the list can use, then sorts by hint state (stable).
void SortHintTargets(std::vector<cObject*>& targets);
