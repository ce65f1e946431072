/*
 * Answers questions about scene objects by reading the action records of their event handlers:
 * which items an object can use, which objects deserve a hint, who opens a window or gives an
 * item. The tree walks gather candidates, the classifier stamps a hint state on each one it
 * appends, and the final sort orders them by that state. Queries about item use ask what a block
 * would do if the item's flag were set, so they raise that flag on the game controller for a
 * moment and put it back. Calls therefore leave hint states behind on the objects, but no changed
 * flags.
 */
#include "game/handler_queries.h"

#include <algorithm>

#include "game/game_controller.h"
#include "scene/object.h"
#include "script/action_params.h"
#include "script/event.h"
#include "script/script_host.h"

namespace {

// Priority 0 takes an object out of hinting. Above 100 the walks below treat it as a priority
// target, and other values leave the decision to its handlers.
bool IsHintable(const cObject* object) {
    return object->IsVisible() && object->IsEnabled() && object->GetHintPriority() != 0;
}

bool Shows(const std::vector<cActionRecord*>& actions) {
    return HasActionOfKind(ActionKind::ShowObject, actions);
}
bool Enables(const std::vector<cActionRecord*>& actions) {
    return HasActionOfKind(ActionKind::EnableObject, actions);
}
bool Gives(const std::vector<cActionRecord*>& actions) {
    return HasActionOfKind(ActionKind::AddToInventory, actions);
}
bool Takes(const std::vector<cActionRecord*>& actions) {
    return HasActionOfKind(ActionKind::RemoveFromInventory, actions);
}
bool PutsOnCursor(const std::vector<cActionRecord*>& actions) {
    return HasActionOfKind(ActionKind::SetObjectOnCursor, actions);
}
bool StartsTimer(const std::vector<cActionRecord*>& actions) {
    return HasActionOfKind(ActionKind::StartTimer, actions);
}
// What makes a branch worth hinting.
bool Acts(const std::vector<cActionRecord*>& actions) {
    // Putting an object on the cursor and starting a timer are not counted here; callers that care
    // about them test them separately.
    return Gives(actions) || Shows(actions) || Enables(actions) || Takes(actions);
}

// Raises the item flag while the block's actions are collected, then gives
// it its former value back.
class cRaisedFlag {
public:
    explicit cRaisedFlag(const std::string& name) : m_name(name), m_controller(GetGameController()) {
        if (!m_controller) return;
        // The old value has to be read before the flag is raised, or the destructor would restore
        // true every time.
        m_previous = m_controller->GetFlag(name);
        m_controller->SetFlag(name, true);
    }
    ~cRaisedFlag() {
        if (m_controller) m_controller->SetFlag(m_name, m_previous);
    }
    cRaisedFlag(const cRaisedFlag&) = delete;
    cRaisedFlag& operator=(const cRaisedFlag&) = delete;

private:
    std::string m_name;
    cGameController* m_controller;
    bool m_previous = false;
};

// The block's actions with the flag raised: whether they act, or (with
// timers) also start a timer.
bool ActsWithFlag(cConditionalBlock& block, const std::string& flag, bool withTimers) {
    // The guard must be a named local: it has to stay alive through the collection below, and it
    // lowers the flag only when the function returns.
    cRaisedFlag raised(flag);
    const std::vector<cActionRecord*>& actions = block.CollectActions(nullptr);
    return Acts(actions) || (withTimers && StartsTimer(actions));
}

bool StartsWithItemPrefix(const std::string& name) {
    // A name shorter than four characters compares unequal instead of failing, so "inv" and the
    // empty name are refused while "inv_key" passes.
    return name.compare(0, 4, "inv_") == 0;
}

// Visits each child in order while the walk allows it; children are read by
// position, since the queries may collect actions but never change trees.
template <typename Visit>
void ForEachChild(cObject* object, bool skipModal, Visit visit) {
    const std::vector<cObject*>& children = object->GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        // Only children are tested, not the object the walk stands on, so a walk started at a
        // modal window still covers that window's content.
        if (skipModal && children[i]->IsModal()) continue;
        visit(children[i]);
    }
}

using ListTest = bool (*)(const cActionRecord& record, const std::string& name);

bool ListHolds(const cActionList& list, ListTest test, const std::string& name) {
    for (const cActionRecord* record : list.Items()) {
        if (test(*record, name)) return true;
    }
    return false;
}

// A handler of events 0 to 41, or one of its top-level blocks' action or
// else lists, holds a record that passes the test.
bool HandlersHold(const cObject* object, ListTest test, const std::string& name) {
    for (int32_t kind = 0; kind < EventKind::OnCheat; ++kind) {
        const cEvent* handler = object->GetHandler(kind);
        if (!handler) continue;
        if (ListHolds(handler->GetActions(), test, name)) return true;
        for (const auto& block : handler->GetBlocks()) {
            // Conditions are not evaluated: the action list and the else list both count, so the
            // answer is what the handler could do, not what it would do now.
            if (ListHolds(block->GetActions(), test, name) || ListHolds(block->GetElseActions(), test, name)) {
                return true;
            }
        }
    }
    return false;
}

cObject* FindDepthFirst(cObject* object, ListTest test, const std::string& name) {
    if (!object) return nullptr;
    // The object is tested before its children, so a parent wins over a matching descendant.
    // Visibility plays no part, and hidden objects are found too.
    if (HandlersHold(object, test, name)) return object;
    const std::vector<cObject*>& children = object->GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        if (cObject* found = FindDepthFirst(children[i], test, name)) return found;
    }
    return nullptr;
}

}  // namespace

// --- Action lists ---

bool HasActionOfKind(int32_t kind, const std::vector<cActionRecord*>& actions) {
    for (const cActionRecord* record : actions) {
        if (!record || record->kind != kind) continue;
        // A show or enable record whose value is false does the opposite, so it is passed over and
        // the search goes on. Other kinds count by their presence alone.
        if (kind == ActionKind::ShowObject && !ActionFlag(*record, ActionKind::ShowObject, "value")) continue;
        if (kind == ActionKind::EnableObject && !ActionFlag(*record, ActionKind::EnableObject, "value")) continue;
        return true;
    }
    return false;
}

// Finds the first record that shows a modal object with a close button; names are resolved from
// base. The window pointer may be null when only the answer matters, and it is left untouched when
// the answer is false.
bool FindOpenedModalObject(cObject* base, const std::vector<cActionRecord*>& actions, cObject** window) {
    if (!base) return false;
    for (const cActionRecord* record : actions) {
        if (!record || record->kind != ActionKind::ShowObject) continue;
        if (!ActionFlag(*record, ActionKind::ShowObject, "value")) continue;
        cObject* shown = base->ResolveObject(record->object);
        if (shown && shown->IsModal() && shown->GetCloseButton()) {
            if (window) *window = shown;
            return true;
        }
    }
    return false;
}

// --- Actions of a kind ---

namespace {

void CollectListActions(const cActionList& list, int32_t kind, std::vector<const cActionRecord*>& actions) {
    for (const cActionRecord* record : list.Items())
        if (record->kind == kind) actions.push_back(record);
}

void CollectBlockActions(const cConditionalBlock& block, int32_t kind, std::vector<const cActionRecord*>& actions) {
    CollectListActions(block.GetActions(), kind, actions);
    CollectListActions(block.GetElseActions(), kind, actions);
    // Nested and elif blocks are followed to any depth, and each adds both of its lists, whatever
    // its condition says.
    for (const auto& nested : block.GetNestedBlocks()) CollectBlockActions(*nested, kind, actions);
    for (const auto& elif : block.GetElifBlocks()) CollectBlockActions(*elif, kind, actions);
}

}  // namespace

// Appends to the vector without clearing it. An object's own records come before its children's,
// and hidden or disabled objects are included, so the result lists what the whole tree contains
// and not what can happen at the moment.
void CollectActionsOfKind(const cObject& root, int32_t kind, std::vector<const cActionRecord*>& actions) {
    for (const auto& handler : root.GetHandlers()) {
        if (!handler) continue;
        CollectListActions(handler->GetActions(), kind, actions);
        for (const auto& block : handler->GetBlocks()) CollectBlockActions(*block, kind, actions);
    }
    for (const cObject* child : root.GetChildren()) CollectActionsOfKind(*child, kind, actions);
}

// --- Item-use candidates ---

void CollectUsableItemNames(cObject* object, std::vector<std::string>& names, bool all) {
    const cEvent* handler = object ? object->GetHandler(EventKind::OnUseItem) : nullptr;
    if (!handler) return;
    for (const auto& block : handler->GetBlocks()) CollectBlockItemNames(*block, names, all);
}

void CollectBlockItemNames(cConditionalBlock& block, std::vector<std::string>& names, bool all) {
    for (const stConditionTerm& term : block.GetTerms()) {
        if (!StartsWithItemPrefix(term.name)) continue;
        // With all set, the name is taken without touching any flag. Otherwise the item counts
        // only if raising its flag makes the block act or start a timer. A name tested in several
        // blocks is appended once for each, so callers must accept duplicates.
        if (all || ActsWithFlag(block, term.name, true)) names.push_back(term.name);
    }
    // The outer item's flag is already back at its own value here. If the outer block tests inv_a
    // and the nested one inv_b, the nested block is judged with only inv_b raised.
    for (const auto& nested : block.GetNestedBlocks()) CollectBlockItemNames(*nested, names, all);
}

bool FindUsableInventoryItem(cObject* object, std::string* name) {
    cGameController* controller = GetGameController();
    if (!controller) return false;
    std::vector<std::string> candidates;
    CollectUsableItemNames(object, candidates, false);
    // Candidates stand in handler order, so the first one the player holds wins. The name is
    // written only on success.
    for (const std::string& candidate : candidates) {
        if (controller->HasItemInInventorySlots(candidate) || controller->HasWholeInventoryItem(candidate)) {
            if (name) *name = candidate;
            return true;
        }
    }
    return false;
}

// --- Hint targets ---

// Classifies an object that is not a priority target by its click and
// item-use handlers, appending it as a click or branch target. Answers whether
// it is a target because of what its click does.
static bool ClassifyByHandlers(cObject* base, cObject* object, const cEvent* click, bool usable,
                               std::vector<cObject*>& targets) {
    // The two marks differ: hit says the click itself makes the object a target, while classified
    // says it opens a window and its case is settled, which keeps the item-use test at the end
    // from running a second time.
    bool hit = false;
    bool classified = false;
    if (click && FindOpenedModalObject(base, click->GetActions().Items(), nullptr)) {
        // A window opener counts only for an item used on it.
        if (usable && FindUsableInventoryItem(object, nullptr)) {
            object->SetHintState(HintState::Branch);
            targets.push_back(object);
        }
        classified = true;
    } else if (click) {
        const std::vector<cActionRecord*>& own = click->GetActions().Items();
        // Showing something counts here only for an object without an item-use handler. One that
        // has such a handler goes on to its blocks, and failing those it needs a usable item in
        // the inventory.
        if (Gives(own) || (!usable && Shows(own)) || Enables(own) || Takes(own) || PutsOnCursor(own)) {
            object->SetHintState(HintState::Click);
            targets.push_back(object);
            hit = true;
        } else {
            for (const auto& block : click->GetBlocks()) {
                if (!Acts(block->CollectActions(nullptr))) continue;
                object->SetHintState(HintState::Branch);
                targets.push_back(object);
                hit = true;
                // One acting block is enough; going on could append the same object twice.
                break;
            }
        }
    }
    // Also reached by objects with no click handler. The result stays false although the object
    // may be appended, so the caller still descends into its children.
    if (!hit && !classified && usable && FindUsableInventoryItem(object, nullptr)) {
        object->SetHintState(HintState::Branch);
        targets.push_back(object);
    }
    return hit;
}

void CollectHintTargets(cObject* base, cObject* object, std::vector<cObject*>& targets, bool descendAfterHit,
                        bool descendWhenHidden) {
    if (!object) return;
    if (IsHintable(object)) {
        const cEvent* click = object->GetHandler(EventKind::OnMouseClick);
        const bool usable = object->GetHandler(EventKind::OnUseItem) != nullptr;
        if (object->GetHintPriority() > 100) {
            object->SetHintState(HintState::Priority);
            // Priority targets go to the front, so several of them end up in reverse order of
            // visiting: A found before B gives B, A.
            targets.insert(targets.begin(), object);
            if (!descendAfterHit) return;
        } else if (ClassifyByHandlers(base, object, click, usable, targets) && !descendAfterHit) {
            return;
        }
    }
    // Only the starting object can be hidden and still be searched, because the recursion passes
    // false. A hidden starting object is not a target itself. A visible but disabled object is no
    // target either, yet its children are walked.
    if (!descendWhenHidden && !object->IsVisible()) return;
    ForEachChild(object, true,
                 [&](cObject* child) { CollectHintTargets(base, child, targets, descendAfterHit, false); });
}

// Unlike CollectHintTargets, this walk goes on below a target, enters modal children and appends
// priority targets in the order visited.
void CollectPlainHintTargets(cObject* base, cObject* object, std::vector<cObject*>& targets, bool descendWhenHidden) {
    if (!object) return;
    if (IsHintable(object)) {
        const cEvent* click = object->GetHandler(EventKind::OnMouseClick);
        const bool usable = object->GetHandler(EventKind::OnUseItem) != nullptr;
        if (object->GetHintPriority() > 100) {
            object->SetHintState(HintState::Priority);
            targets.push_back(object);
        } else if (object->GetClassCode() == kClassObject) {
            // Only objects of the plain class are judged by their handlers, and the answer is
            // ignored because the walk descends either way.
            ClassifyByHandlers(base, object, click, usable, targets);
        }
    }
    if (!descendWhenHidden && !object->IsVisible()) return;
    ForEachChild(object, false, [&](cObject* child) { CollectPlainHintTargets(base, child, targets, false); });
}

// The two vectors run in parallel: openers[i] opens windows[i], so they must be passed in with
// equal lengths and kept in step. A window with two openers appears twice. Only the click's own
// list is read, not its conditional blocks.
void CollectModalOpeners(cObject* base, cObject* object, std::vector<cObject*>& openers, std::vector<cObject*>& windows,
                         bool descendWhenHidden) {
    if (!object) return;
    if (IsHintable(object)) {
        const cEvent* click = object->GetHandler(EventKind::OnMouseClick);
        cObject* window = nullptr;
        if (click && FindOpenedModalObject(base, click->GetActions().Items(), &window)) {
            openers.push_back(object);
            windows.push_back(window);
        }
    }
    if (!descendWhenHidden && !object->IsVisible()) return;
    ForEachChild(object, true, [&](cObject* child) { CollectModalOpeners(base, child, openers, windows, false); });
}

void CollectLocationLinks(cObject* object, std::vector<cObject*>& links, bool descendWhenHidden) {
    if (!object) return;
    // A link is recognised by name: the object can be clicked and a location root exists under the
    // object's own name.
    if (IsHintable(object) && object->GetHandler(EventKind::OnMouseClick) &&
        GetScriptHost().GetLocationRoot(object->GetName())) {
        links.push_back(object);
    }
    if (!descendWhenHidden && !object->IsVisible()) return;
    ForEachChild(object, true, [&](cObject* child) { CollectLocationLinks(child, links, false); });
}

// --- Searches by what handlers name ---

cObject* FindObjectShowingName(cObject* object, const std::string& name) {
    // The record's object text is compared as written and not resolved, so the caller must pass
    // the name in the same form the handler uses. The lambda captures nothing because ListTest is
    // a plain function pointer; the name reaches it as an argument.
    return FindDepthFirst(
        object,
        [](const cActionRecord& record, const std::string& path) {
            return record.kind == ActionKind::ShowObject && ActionFlag(record, ActionKind::ShowObject, "value") &&
                   record.object == path;
        },
        name);
}

cObject* FindObjectEnablingName(cObject* object, const std::string& name) {
    return FindDepthFirst(
        object,
        [](const cActionRecord& record, const std::string& path) {
            return record.kind == ActionKind::EnableObject && record.object == path;
        },
        name);
}

cObject* FindObjectGivingItem(cObject* object, const std::string& item) {
    return FindDepthFirst(
        object,
        [](const cActionRecord& record, const std::string& wanted) {
            return record.kind == ActionKind::AddToInventory &&
                   ActionText(record, ActionKind::AddToInventory, "item") == wanted;
        },
        item);
}

std::optional<std::string> GetActionTargetText(cObject* object, bool skipItems) {
    const cEvent* click = object ? object->GetHandler(EventKind::OnMouseClick) : nullptr;
    if (!click) return std::nullopt;
    // The first fitting record in list order decides. Take an object "box" whose click gives
    // inv_key and then puts an unnamed object on the cursor: the answer is inv_key, or "box" when
    // items are skipped.
    auto scan = [&](const std::vector<cActionRecord*>& actions) -> std::optional<std::string> {
        for (const cActionRecord* record : actions) {
            if (!record) continue;
            if (record->kind == ActionKind::AddToInventory && !skipItems) {
                return ActionText(*record, ActionKind::AddToInventory, "item");
            }
            if (record->kind == ActionKind::SetObjectOnCursor) {
                // An empty object name in a cursor record stands for the clicked object itself.
                return record->object.empty() ? object->GetName() : record->object;
            }
        }
        return std::nullopt;
    };
    // The click's unconditional actions come before its blocks, so a block is asked only when they
    // name nothing.
    if (auto text = scan(click->GetActions().Items())) return text;
    for (const auto& block : click->GetBlocks()) {
        if (auto text = scan(block->CollectActions(nullptr))) return text;
    }
    return std::nullopt;
}

cObject* FindItemUseTarget(cObject* object, const std::string& itemFlag) {
    if (!object) return nullptr;
    const cEvent* use = object->GetHandler(EventKind::OnUseItem);
    // A disabled object cannot be the answer, but its children are still searched.
    if (use && object->IsEnabled()) {
        for (const auto& block : use->GetBlocks()) {
            for (const stConditionTerm& term : block->GetTerms()) {
                // A negated term wants the flag down, so raising it could not satisfy the term.
                if (term.negated || term.name != itemFlag) continue;
                // Timers are left out here: a block that only starts a timer makes its item usable
                // for CollectBlockItemNames but does not make the object a target.
                if (ActsWithFlag(*block, itemFlag, false)) return object;
            }
        }
    }
    const std::vector<cObject*>& children = object->GetChildren();
    for (size_t i = 0; i < children.size(); ++i) {
        // The visibility test is on children only, so the starting object is considered even when
        // it is hidden.
        if (!children[i]->IsVisible()) continue;
        if (cObject* found = FindItemUseTarget(children[i], itemFlag)) return found;
    }
    return nullptr;
}

void SortHintTargets(std::vector<cObject*>& targets) {
    // Marking has to finish before the sort, which reads the states. When one target can use a
    // held inv_key, each target whose click item is inv_key gets the new state, replacing the one
    // set during collection.
    for (cObject* user : targets) {
        std::string item;
        if (!user->GetHandler(EventKind::OnUseItem) || !FindUsableInventoryItem(user, &item)) continue;
        for (cObject* giver : targets) {
            const std::string* given = giver->GetClickItemName();
            if (given && *given == item) giver->SetHintState(HintState::GivesUsableItem);
        }
    }
    // Lower state values come first. The sort is stable, so targets with equal states keep the
    // order in which they were collected.
    std::stable_sort(targets.begin(), targets.end(),
                     [](const cObject* a, const cObject* b) { return a->GetHintState() < b->GetHintState(); });
}
