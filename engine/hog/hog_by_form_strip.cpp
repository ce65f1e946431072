// cHogByFormState: the strip of forms over the "ho_list" panel. Cells are
// computed from the settings every frame; a picked object flies into its
// form's cell, and a form leaves once its last object has arrived and no
// other flight into the shown cells is still on its way.
#include <algorithm>
#include <cmath>
#include <cstdio>

#include "game/game_controller.h"
#include "game/game_state_table.h"
#include "hog/hog_by_form_state.h"
#include "pg50/debug.h"
#include "pg50/draw_params.h"
#include "scene/animator.h"
#include "scene/graphics.h"
#include "scene/object.h"

namespace {

constexpr uint32_t kSilhouette = 0xFF000000u;
constexpr uint32_t kOwnColours = 0xFFFFFFFFu;

// The current state is compared first because drawing calls this every frame: SetVisible is
// reached on a real change alone. A null graphic is ignored.
void SetGraphicShown(cGraphics* graphic, bool shown) {
    if (graphic && graphic->IsVisible() != shown) graphic->SetVisible(shown, 0.0f);
}

}  // namespace

// --- Geometry ---

PG50::TVec2 cHogByFormState::CellCentre(int cell) const {
    // Cells repeat at a pitch of one cell size plus the horizontal gap. With m_size 80 and a gap
    // of 10 the pitch is 90, so cell 2 is centred at x 40 + 180 = 220. The centring offset is not
    // included.
    const float pitch = m_size + m_cellOffset.x;
    return PG50::TVec2(m_size * 0.5f + pitch * float(cell), m_size * 0.5f + m_cellOffset.y);
}

// Returns the shift that moves a part-filled strip towards the middle of its room. With m_size 80,
// a gap of 10 and five visible cells, full is 450; three shown forms use 270 + 40 = 310, so the
// shift is 70. With five shown, used is 490 and the result stays 0 instead of going negative.
float cHogByFormState::CentringOffset(int shown) const {
    const float pitch = m_size + m_cellOffset.x;
    const float full = pitch * float(m_visibleNumber);
    const float used = pitch * float(shown) + m_size * 0.5f;
    return full > used ? (full - used) * 0.5f : 0.0f;
}

bool cHogByFormState::IsShown(size_t position) const {
    if (position >= m_forms.size() || int64_t(position) >= int64_t(m_visibleNumber)) return false;
    const stPickableObject& form = *m_forms[position];
    return form.CountUnpicked() > 0 && form.HasEnabledObject();
}

// Shown forms take cells in list order, so a form's cell is the number of shown forms before it.
// The form itself need not be shown, which FlyToForm relies on when the last object has just been
// picked.
int cHogByFormState::GetStripPosition(const stPickableObject* form) const {
    int cell = 0;
    for (size_t u = 0; u < m_forms.size() && m_forms[u].get() != form; ++u) {
        if (IsShown(u)) ++cell;
    }
    return cell;
}

int cHogByFormState::CountShownForms() const {
    int count = 0;
    for (size_t u = 0; u < m_forms.size() && int64_t(u) < int64_t(m_visibleNumber); ++u) {
        // A form whose last object is in flight fails IsShown but still counts here, so the strip
        // does not re-centre under a picture that is on its way.
        if (IsShown(u) || m_forms[u]->flyAnimator) ++count;
    }
    return count;
}

float cHogByFormState::CellScale(float w, float h, bool fit) const {
    // A picture without size has nothing to fit.
    if (!(w > 0.0f) || !(h > 0.0f)) return 1.0f;
    // The longer side is brought to the cell size. With m_size 80 a 200 by 100 picture gets 0.4
    // either way, while a 40 by 20 one stays at 1 unless fit is set, which enlarges it to 2.
    if (fit || w > m_size || h > m_size) return m_size / std::max(w, h);
    return 1.0f;
}

// --- Counter graphics ---

void cHogByFormState::RebuildCounterGraphics() {
    m_counterPanel = m_stripPanel ? m_stripPanel->FindChild("ho_form_counters", true) : nullptr;
    cGraphics* model = m_counterPanel ? m_counterPanel->FindGraphics("ho_form_counter_") : nullptr;
    if (!model) return;
    while (!m_counterPanel->GetGraphics().empty()) {
        cGraphics* old = m_counterPanel->GetGraphics().back();
        m_counterPanel->RemoveGraphics(old);
        // The model is the source of the copies and goes back into the panel at the end, so it
        // must survive this loop.
        if (old != model) old->Release();
    }
    for (int u = 0; u < m_visibleNumber; ++u) {
        auto* copy = new cGraphics();
        copy->CopyFrom(*model);
        m_counterPanel->AddGraphics(copy);
        char name[16];
        std::snprintf(name, sizeof name, "%02d", u);
        copy->SetName(model->GetName() + name);
        copy->SetVisible(false, 0.0f);
    }
    // The model goes last, so copy u stays graphic u.
    m_counterPanel->AddGraphics(model);
    model->SetVisible(false, 0.0f);
}

// --- Drawing ---

void cHogByFormState::OnStripDraw(cObject* panel) {
    auto* state = dynamic_cast<cHogByFormState*>(g_GameStates[GAME_STATE_HOG_BY_FORM]);
    if (!state || !state->IsActive() || panel != state->m_stripPanel) return;
    state->LayoutForms();
    state->DrawFlights();
}

void cHogByFormState::LayoutForms() {
    if (!m_stripPanel) return;
    const PG50::TMat3 panel = m_stripPanel->GetWorldMatrix();
    const float offset = CentringOffset(CountShownForms());
    const std::vector<cGraphics*>* counters = m_counterPanel ? &m_counterPanel->GetGraphics() : nullptr;
    // Frames go down first, for filled and empty cells alike, and lie under the pictures. The
    // counters are hidden in the same pass; DrawForm shows again those whose form has more than
    // one object left.
    if (m_frameTexture) {
        const PG50::TVec2 half(float(m_frameTexture->GetWidth()) * 0.5f, float(m_frameTexture->GetHeight()) * 0.5f);
        for (int i = 0; i < m_visibleNumber; ++i) {
            // Centred on the cell.
            PG50::TDrawParams params;
            const PG50::TVec2 corner = CellCentre(i) - half;
            params.matrix = PG50::TMat3::Translation(corner.x, corner.y) * panel;
            m_frameTexture->Draw(params);
            if (counters && size_t(i) < counters->size()) SetGraphicShown((*counters)[size_t(i)], false);
        }
    }
    int cell = 0;
    for (size_t u = 0; u < m_forms.size() && int64_t(u) < int64_t(m_visibleNumber); ++u) {
        if (!IsShown(u)) continue;
        stPickableObject& form = *m_forms[u];
        const cAnimator* flight = form.flyAnimator.get();
        // The cell stays empty while the picture that flew in lands.
        if (!flight || flight->GetState() < cAnimator::kStateEnd) DrawForm(form, u, cell, offset, panel);
        ++cell;
    }
}

// Without a graphic of its own a form shows its first object's picture, fixed on the cell centre;
// with one, the graphic is shifted by offset and glides to its place. Position is the index in
// m_forms and selects the counter, while cell is the place on the strip; they differ once an
// earlier form is not shown.
void cHogByFormState::DrawForm(stPickableObject& form, size_t position, int cell, float offset,
                               const PG50::TMat3& panel) {
    cObject* first = form.objects.empty() ? nullptr : form.objects.front();
    cGraphics* picture = first && !first->GetGraphics().empty() ? first->GetGraphics().front() : nullptr;
    if (picture && !picture->IsLoaded()) picture->Load();
    const PG50::TVec2 centre = CellCentre(cell);
    PG50::TMat3 matrix;
    if (!form.graphic) {
        if (!picture) return;
        const float w = float(picture->GetWidth()), h = float(picture->GetHeight());
        const float s = CellScale(w, h, false) * form.appearScale;
        // Scale comes first, then the move to the corner that puts the scaled picture's middle on
        // the cell centre, then the panel. A 100 by 50 picture at scale 0.8 centred at (40, 40)
        // has its corner at (0, 20).
        matrix = PG50::TMat3::Scale(s, s) * PG50::TMat3::Translation(centre.x - w * s * 0.5f, centre.y - h * s * 0.5f) *
                 panel;
        picture->DrawWithTransform(matrix, m_fillWithColor ? kSilhouette : kOwnColours, 1.0f);
    } else {
        cGraphics* own = form.graphic;
        const float w = float(own->GetWidth()), h = float(own->GetHeight());
        const float s = (own->GetType() == kGraphicsText ? 1.0f : CellScale(w, h, true)) * form.appearScale;
        const PG50::TVec2 target = centre + PG50::TVec2(offset, 0.0f);
        // A zero position means the form has not been placed yet; it starts on its target instead
        // of gliding in from the panel's origin.
        if (form.position == PG50::TVec2()) {
            form.position = target;
        } else {
            const PG50::TVec2 d = target - form.position;
            const float distance = std::sqrt(d.x * d.x + d.y * d.y);
            // The rate is the share of the remaining way covered in one step. At 0.25 a form 40
            // away moves 10, then 7.5, slowing as it nears; a rate above 1 would overshoot, so the
            // form is put on the target.
            const float rate = m_shiftSpeed * m_frameStep;
            if (distance > 0.0f && rate > 1.0f) {
                form.position = target;
            } else if (distance > 0.0f) {
                form.position = form.position + d * rate;
            }
        }
        matrix = PG50::TMat3::Scale(s, s) *
                 PG50::TMat3::Translation(form.position.x - w * s * 0.5f, form.position.y - h * s * 0.5f) * panel;
        own->DrawWithTransform(matrix, kOwnColours, 1.0f);
    }

    if (!m_counterPanel || position >= m_counterPanel->GetGraphics().size()) return;
    cGraphics* counter = m_counterPanel->GetGraphics()[position];
    const int left = form.CountUnpicked();
    SetGraphicShown(counter, left > 1);
    if (left <= 1) return;
    char text[32];
    std::snprintf(text, sizeof text, "x %d", left);
    // Only a changed count is set: setting fires the owner's events.
    if (counter->GetRawText() != PG50::str(text)) {
        counter->SetText(text, false, true);
        counter->RenderTextTexture();
    }
    matrix.SetTranslation(matrix.GetTranslation() + m_counterOffset);
    counter->SetPosition(matrix.GetTranslation());
    counter->DrawWithTransform(matrix, kOwnColours, 1.0f);
}

void cHogByFormState::DrawFlights() {
    for (size_t u = 0; u < m_forms.size() && int64_t(u) < int64_t(m_visibleNumber); ++u) {
        stPickableObject& form = *m_forms[u];
        if (form.flyAnimator && !form.flyAnimator->IsFinished()) form.flyAnimator->Draw(false);
        if (form.effectAnimator && !form.effectAnimator->IsFinished()) form.effectAnimator->Draw(true);
    }
}

// --- Flights ---

bool cHogByFormState::PrepareFlight(cAnimator& animator, cObject* object, PG50::TVec2& start, PG50::TVec2& size) {
    // What flies is the object's picture: without one there is no flight.
    cGraphics* picture = object->GetGraphics().empty() ? nullptr : object->GetGraphics().front();
    if (!picture) return false;
    if (!picture->IsLoaded()) picture->Load();
    size = PG50::TVec2(float(picture->GetWidth()), float(picture->GetHeight()));
    start = object->GetWorldMatrix().GetTranslation() + size * 0.5f;
    if (cObject* own = object->ResolveObject(object->GetName() + "_on_cursor"); own && own != object) {
        animator.SetTargetObject(own, false);
    } else {
        animator.SetTargetGraphics(picture);
    }
    animator.SetBaseOffset(PG50::TVec2());
    return true;
}

void cHogByFormState::BuildFlightPath(cAnimator* animator, const PG50::TVec2& start, const PG50::TVec2& control,
                                      const PG50::TVec2& end) {
    if (!animator) return;
    // The long way leads through the control point to a point left of the screen at the goal's
    // height, so the last leg runs level: a goal at (300, 700) is entered from (-100, 700).
    // Without m_effectFly the goal is the single point.
    if (m_effectFly) {
        animator->AddPositionPoint(start);
        animator->AddPositionPoint(control);
        animator->AddPositionPoint(PG50::TVec2(-100.0f, end.y));
    }
    animator->AddPositionPoint(end);
}

void cHogByFormState::FlyToForm(size_t position, cObject* object) {
    if (position >= m_forms.size() || !object) return;
    stPickableObject& form = *m_forms[position];
    // The caller must have marked the object as picked already: this count is what tells the last
    // object of a form from the others.
    const bool last = form.CountUnpicked() == 0;
    auto flight = std::make_unique<cAnimator>();
    PG50::TVec2 start, size;
    if (!PrepareFlight(*flight, object, start, size)) return;
    flight->Load(last ? m_pickEffect : m_finalEffect);

    const PG50::TMat3 panel = m_stripPanel ? m_stripPanel->GetWorldMatrix() : PG50::TMat3();
    const float fit = CellScale(size.x, size.y, false);
    const PG50::TVec2 scale = (PG50::TMat3::Scale(fit, fit) * panel).GetScale();
    if (m_effectFly) flight->AddScalePoint(PG50::TVec2(1.0f, 1.0f));
    flight->AddScalePoint(scale);

    const PG50::TVec2 origin = GetStripOffset();
    const int cell = GetStripPosition(&form);
    // With no object left the form no longer passes IsShown, so one is added to keep room for the
    // cell this flight is heading for.
    const int shown = CountShownForms() + (last ? 1 : 0);
    const PG50::TVec2 local(origin.x + (m_size + m_cellOffset.x) * float(cell) + m_size * 0.5f + CentringOffset(shown),
                            origin.y + m_cellOffset.y + m_size * 0.5f);
    // Flights are drawn on the screen, not in the panel: the cell is carried
    // there by the panel's matrix.
    BuildFlightPath(flight.get(), start, PG50::TVec2(1024.0f, 0.0f), panel.Transform(local));
    // A new flight replaces one the form still has, which ends the older one at once.
    form.flyAnimator = std::move(flight);
}

void cHogByFormState::PlayObjectEffect(stPickableObject& form, cObject* object) {
    if (!object) return;
    auto effect = std::make_unique<cAnimator>();
    PG50::TVec2 start, size;
    if (!PrepareFlight(*effect, object, start, size)) return;
    effect->Load(m_objectEffect);
    // Start is also the goal, so the effect plays at the object itself, or comes back to it when
    // m_effectFly is set.
    BuildFlightPath(effect.get(), start, PG50::TVec2(1024.0f, 0.0f), start);
    form.effectAnimator = std::move(effect);
}

// --- The frame ---

void cHogByFormState::UpdateStrip(float dt) {
    // Judged before the animators are advanced below: a flight that finishes during this call
    // still counts as running, so its form leaves no earlier than the next call.
    bool running = false;
    for (size_t u = 0; u < m_forms.size() && int64_t(u) < int64_t(m_visibleNumber); ++u) {
        stPickableObject& form = *m_forms[u];
        if (form.graphic) form.graphic->Update(dt, false);
        if (form.flyAnimator && !form.flyAnimator->IsFinished()) {
            running = true;
            break;
        }
    }
    for (size_t k = 0; k < m_forms.size();) {
        stPickableObject& form = *m_forms[k];
        // Forms beyond the shown cells keep their scale, so one that moves up into the strip grows
        // from there. At m_appearSpeed 2 and a dt of 0.1 it gains 0.2 a frame and is held at 1.
        if (int64_t(k) < int64_t(m_visibleNumber) && form.appearScale < 1.0f) {
            form.appearScale = std::min(1.0f, form.appearScale + m_appearSpeed * dt);
        }
        if (form.effectAnimator) {
            form.effectAnimator->Update(dt);
            if (!running && form.effectAnimator->IsFinished()) form.effectAnimator.reset();
        }
        bool leaves = false;
        if (form.flyAnimator) {
            form.flyAnimator->Update(dt);
            if (!running && form.flyAnimator->IsFinished()) {
                form.flyAnimator.reset();
                leaves = form.CountUnpicked() == 0;
            }
        } else {
            // Found without a flight (no pick effect, or a picture-less
            // object): the form leaves with the others, its effect played out.
            leaves = !running && !form.effectAnimator && form.CountUnpicked() == 0;
        }
        if (!leaves) {
            ++k;
            continue;
        }
        form.graphic = nullptr;
        form.objects.clear();
        // The next form slides into index k, so k is not advanced. The reference form must not be
        // used after the erase.
        m_forms.erase(m_forms.begin() + std::ptrdiff_t(k));
    }
}
