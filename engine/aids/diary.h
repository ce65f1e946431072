// The diaries' registry, as the rest of the game asks it. Not built yet:
// each call says so once and answers the failure value.
#pragma once

// The diary root is shown and at least one registered diary with it.
// Not built yet: false.
bool IsAnyDiaryVisible();
// Hides the diary root with that fade (seconds), when there is one.
void HideDiaryRoot(float fadeTime);
