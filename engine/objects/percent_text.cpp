/*
 * Turns a percentage into text and puts it on another object, which is looked up by name on each
 * call, so no pointer to it is held between calls. A graphic named "text" is preferred to the
 * object's own static text. Without a usable target the call does nothing.
 */
#include "objects/percent_text.h"

#include "core/geometry.h"
#include "objects/static_text.h"
#include "pg50/debug.h"
#include "pg50/platform.h"
#include "pg50/string_table.h"
#include "scene/graphics.h"
#include "scene/object.h"

void ShowPercentText(cObject* owner, const std::string& indicatorName, const std::string& formatId, int32_t percent,
                     bool& said) {
    if (!owner || indicatorName.empty() || formatId.empty()) return;
    cObject* indicator = owner->ResolveObject(indicatorName);
    if (!indicator) return;
    cGraphics* text = indicator->FindGraphics("text");
    if (!text && indicator->GetClassCode() != kClassStaticText) return;

    const PG50::TStringTable* table = PG50::TPlatform::GetStringTable();
    std::string format = table ? std::string(table->GetString(formatId)) : std::string();
    if (format.empty() || format == PG50::TStringTable::kMissing) format = formatId;
    // said belongs to the caller and is tested first: after one debug line the format is not
    // checked again.
    if (!said && !IsPercentFormat(format)) {
        said = true;
        PG50::pfWriteDbg("%s: \"%s\" is no format with one integer conversion; it is shown as it stands",
                         owner->GetName().c_str(), format.c_str());
    }
    const std::string shown = FormatPercentText(format, percent);
    if (text) {
        text->SetText(shown, true, true);
    } else {
        GUI::cStaticText::SetText(shown, indicator, true);
    }
}
