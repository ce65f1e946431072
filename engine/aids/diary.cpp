// The diaries' registry: not built yet.
#include "aids/diary.h"

#include "core/not_built_yet.h"

bool IsAnyDiaryVisible() {
    HOE_NOT_BUILT_YET("IsAnyDiaryVisible");
    return false;
}

void HideDiaryRoot(float) {
    HOE_NOT_BUILT_YET("HideDiaryRoot");
}
