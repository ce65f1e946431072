// cHoPlusM3: the one record that carries progress between the hidden-object
// scenes and the match-three board: targets found in a scene sweep dirt on
// the board, and dirt swept on the board banks automatic picks for the
// scenes, at the current level's exchange rate.
#pragma once

class cSaveArchive;

class cHoPlusM3 {
public:
    // Saved record "hoplusm3".
    virtual void Save(cSaveArchive& archive);
    virtual void Load(cSaveArchive& archive);
    virtual ~cHoPlusM3() = default;

    // A won level, or a completed or reset hidden-object scene, clears the
    // banked picks and the counted targets.
    void Reset();
    // A hidden-object scene's frame: one whole banked pick at a time goes to
    // the autoplay driver while the player's input is held. Always true.
    bool Step(float dt);
    // A target found in a hidden-object scene.
    void AddTarget() { mTargetsDone += 1.0f; }

    // A board is built: the cap of the bank and the exchange rate ("targets",
    // "persentage") of its level.
    void SetLevelRate(int targets, float persentage);
    // Dirt layers that hidden-object targets have swept, at a build and since
    // the last build or visit, held within ±dirtLayers (the board's own).
    // Since a visit the answer is negative when the board has banked more
    // than the scenes have used.
    int LayersSweptAtBuild(int dirtLayers);
    int LayersSweptSinceVisit(int dirtLayers);
    // Dirt layers swept on the board by one resolve (0 included).
    void BankSweptLayers(int layers);

    float mTargetsDoneForHo = 0.0f;
    float mTargetsApplied = 0.0f;
    int mTargetMax = 0;
    int mSpare = 0;
    float mFactor = 0.0f;
    float mTargetsDone = 0.0f;
    float mPickTimer = 0.0f;

protected:
    // The autoplay driver's step.
    virtual bool AutoPick(float sinceLastAct);
};

// The process-wide record.
cHoPlusM3& GetHoPlusM3();
