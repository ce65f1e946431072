// Named callbacks: the functions and bound members that scripts reach by name
// through the "CallFunction" action.
#pragma once

#include <map>
#include <string>

class cObject;

// A plain callback: the event kind of the handler that ran the action (43 when
// the engine calls it itself) and the action's target object. The dispatcher
// ignores the answer.
using StaticCallback = bool (*)(int eventKind, cObject* target);

// A callback object, usually a member function bound to its screen.
class cLocalCallback {
public:
    virtual bool Invoke(int eventKind, cObject* target) = 0;
    virtual ~cLocalCallback();
};

// Binds a member function of T to one T object.
template <class T>
class _memberBinder : public cLocalCallback {
public:
    using Member = bool (T::*)(int eventKind, cObject* target);

    _memberBinder(Member member, T* object) : m_member(member), m_object(object) {}

    bool Invoke(int eventKind, cObject* target) override {
        if (!m_member || !m_object) return false;
        return (m_object->*m_member)(eventKind, target);
    }

private:
    Member m_member;
    T* m_object;
};

// Both maps are ordered by plain byte comparison of the names. The bound map
// does not own its objects: the state that registered them does, so a copy of
// the map (the custom-minigame host mirroring its minigame) shares them safely.
using StaticCallbackMap = std::map<std::string, StaticCallback>;
using BoundCallbackMap = std::map<std::string, cLocalCallback*>;
