/*
 * Keeps three process-wide lists, each a function-local static built on first use and shared by
 * writers and getters. ClearRecords empties them in place, so a reference taken earlier stays
 * valid and then sees an empty list.
 */
#include "desktop/records.h"

namespace PG50::desktop {

std::vector<stErrorBox>& records::ErrorBoxes() {
    static std::vector<stErrorBox> boxes;
    return boxes;
}

std::vector<std::string>& records::Urls() {
    static std::vector<std::string> urls;
    return urls;
}

std::vector<std::string>& records::Wallpapers() {
    static std::vector<std::string> paths;
    return paths;
}

const std::vector<std::string>& GetRecordedWallpapers() {
    return records::Wallpapers();
}

const std::vector<stErrorBox>& GetRecordedErrorBoxes() {
    return records::ErrorBoxes();
}

const std::vector<std::string>& GetRecordedUrls() {
    return records::Urls();
}

void ClearRecords() {
    records::ErrorBoxes().clear();
    records::Urls().clear();
    records::Wallpapers().clear();
}

}  // namespace PG50::desktop
