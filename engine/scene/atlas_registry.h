// cAtlasRegistry: pictures packed into shared atlas textures.
//
// Any folder of the assets may hold an "atlas.xml" whose `graphics` elements
// map a picture path (relative to the folder) to a rectangle of an atlas
// texture. A folder's file is read on the first lookup of a picture in it;
// the application owns the one registry.
#pragma once

#include <string>
#include <vector>

#include "pg50/math.h"

struct stAtlasEntry {
    // The picture's full path (folder + id) and the atlas texture's (folder + source).
    std::string id;
    std::string source;
    // Texels: x, y, x + w, y + h.
    PG50::TRect rect;
};

class cAtlasRegistry {
public:
    cAtlasRegistry();

    // The atlas texture and rectangle of a picture path (compared exactly).
    // A picture of a folder not read yet reads the folder's "atlas.xml"
    // first; a folder whose file read is not read again until Clear, and one
    // whose file is missing is tried again on each miss.
    bool Find(const std::string& path, std::string& source, PG50::TRect& rect);
    // Appends the entries of one atlas file, prefixed with the folder being
    // read (none when called directly). True when the file has a "root".
    bool LoadFile(const std::string& file);
    // Forgets every entry and every folder read, so later lookups read the
    // files again.
    void Clear();

    const std::vector<stAtlasEntry>& GetEntries() const { return m_entries; }

private:
    std::vector<stAtlasEntry> m_entries;
    // The folder whose file is being read; empty otherwise.
    std::string m_folder;
    std::vector<std::string> m_loadedFolders;
};

// The registry the application owns, for the graphics loader; null until the
// application installs it (and after it cleared it), when no lookup is made.
cAtlasRegistry* GetAtlasRegistry();
void SetAtlasRegistry(cAtlasRegistry* registry);
