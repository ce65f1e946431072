// What the controller asks of the match-three screen (state id 12): the
// hidden-object targets counted towards its board ("IncM3LinkValue") and the
// saved record of that exchange ("hoplusm3"). The screen implements it beside
// cGameState.
#pragma once

#include <string>
#include <vector>

class cSaveArchive;

class cMatchThreeLink {
public:
    // One more target found in a hidden-object scene.
    virtual void AddHoTarget() = 0;
    virtual void SaveLink(cSaveArchive& record) = 0;
    virtual void LoadLink(cSaveArchive& record) = 0;
    // Appends the pictures a board built for the location would load (its
    // chips, items, cell pieces, ice and dirt), so that they can be decoded
    // before the board starts; nothing when no level is played from there.
    virtual void CollectBoardPictures(const std::string& locationId, std::vector<std::string>& files) const = 0;

protected:
    ~cMatchThreeLink() = default;
};

// The state table's match-three entry when it is one; none otherwise.
cMatchThreeLink* FindMatchThreeLink();
