// cHoPlusM3: the one record that carries progress between the hidden-object
// scenes and the match-three board: targets found in a scene sweep dirt on
// the board, and dirt swept on the board banks automatic picks for the
// scenes, at the current level's exchange rate.
#pragma once

class cHoPlusM3 {
public:
    // A won level clears the banked picks and the counted targets; so does a
    // completed or reset hidden-object scene.
    void Reset();
    // A hidden-object scene's frame: banked picks are spent on its objects.
    void Step(float dt);
    // A board is built: the cap of the bank and the exchange rate ("targets",
    // "persentage") of its level.
    void SetLevelRate(int targets, float persentage);
    // Dirt layers that hidden-object targets have swept, at a build and since
    // the last build or visit (0 while nothing was found).
    int LayersSweptAtBuild();
    int LayersSweptSinceVisit();
    // Dirt layers swept on the board by one resolve (0 included).
    void BankSweptLayers(int layers);
};

// The process-wide record.
cHoPlusM3& GetHoPlusM3();
