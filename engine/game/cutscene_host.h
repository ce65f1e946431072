// What the controller asks of the cutscene screen (id 8), which lives above
// it: the controller finds it on the state table's entry by dynamic_cast.
#pragma once

#include <string>
#include <vector>

class cCutscene;

class cCutsceneHost {
public:
    // Plays the cutscene file over the current location ("StartCutscene").
    virtual void Start(const std::string& source) = 0;
    // Input, glints and sound as they were before the cutscene, and
    // "OnCutsceneEnd" on the location; a driver that ends a cutscene by
    // itself calls this and then switches.
    virtual void RestoreAfterCutscene() = 0;
    // The running player; none between cutscenes.
    virtual cCutscene* GetCutscene() const = 0;
    // Appends the pictures a start of the file would load, so that they can
    // be decoded before it is started.
    virtual void CollectPictures(const std::string& source, std::vector<std::string>& files) const = 0;
    // Appends the sound ids its subtitles speak, so that they can be opened
    // before it is started.
    virtual void CollectVoices(const std::string& source, std::vector<std::string>& ids) const = 0;

protected:
    ~cCutsceneHost() = default;
};

// The cutscene screen of the state table; none when its slot holds no such
// screen.
cCutsceneHost* GetCutsceneHost();
