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

const std::vector<stErrorBox>& GetRecordedErrorBoxes() {
    return records::ErrorBoxes();
}

const std::vector<std::string>& GetRecordedUrls() {
    return records::Urls();
}

void ClearRecords() {
    records::ErrorBoxes().clear();
    records::Urls().clear();
}

}  // namespace PG50::desktop
