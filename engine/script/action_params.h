// Reading a record's parameters by kind and attribute name, with the slot
// looked up at compile time: a misspelt attribute fails to compile.
//
//   const bool value = ActionFlag(record, ActionKind::ShowObject, "value");
#pragma once

#include <cstddef>

#include "script/action_record.h"

namespace action_params {

template <int Slot>
constexpr size_t CheckedSlot() {
    static_assert(Slot >= 0, "the kind has no such parameter");
    return size_t(Slot);
}

}  // namespace action_params

#define ActionText(record, kind, attribute) \
    ((record).texts[action_params::CheckedSlot<ActionParamSlot(kind, attribute)>()])
#define ActionInt(record, kind, attribute) \
    ((record).ints[action_params::CheckedSlot<ActionParamSlot(kind, attribute)>()])
#define ActionFloat(record, kind, attribute) \
    ((record).floats[action_params::CheckedSlot<ActionParamSlot(kind, attribute)>()])
#define ActionFlag(record, kind, attribute) \
    ((record).flags[action_params::CheckedSlot<ActionParamSlot(kind, attribute)>()])
