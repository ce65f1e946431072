// cHint: the recharging hint of the game controller. Its button (the GUI's
// "hint", a cooldown) fills over hint_time seconds; a hint spends the charge
// and points at a target object: a burst of particles that fly from the
// button's corner and settle around the target, or an animator, then an
// effect object ("hint_fx") placed on the target whose "tool" points from
// the thing to use (an inventory slot, or the object that gives it) to the
// target, and an optional arrow.
//
// Which object is the target is the caller's business (the controller's
// target search, the hidden-object scenes, the minigames); the hint shows it.
// It reaches the game through cAidHost and the script host, and the bar
// through the inventory it is given. Without a host it is an inert hint that
// can only run its particles.
//
// The code is split by concern: hint.cpp (settings, recharge, use, the show
// time, cancel and the enable rule), hint_effect.cpp (the effect at the
// target, the tool, the arrow and the drawing) and hint_particles.cpp (the
// particles: each waits a short delay, flies along a fixed curved path from
// (912, 675) to its own point on a ring of radius 100 around the target,
// rests there and fades out).
#pragma once

#include <cstdint>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pg50/math.h"
#include "pg50/texture.h"
#include "pg50/xml.h"
#include "scene/transformation.h"

class cAidHost;
class cAnimator;
class cInventory;
class cObject;
class cTransformController;

// One hint particle.
struct stHintParticle {
    // Its point on the ring around the target, and the ring's centre.
    float ringX = 0.0f;
    float ringY = 0.0f;
    int32_t centreX = 0;
    int32_t centreY = 0;
    float radius = 100.0f;
    // Radians, around the centre.
    float angle = 0.0f;
    float x = 0.0f;
    float y = 0.0f;
    float scaleX = 1.0f;
    float scaleY = 1.0f;
    // Degrees, and degrees per second.
    float rotation = 0.0f;
    float red = 1.0f;
    float green = 1.0f;
    float blue = 1.0f;
    float alpha = 1.0f;
    float spin = 0.0f;
    // 0 flying, 1 resting, 2 done.
    int32_t state = 0;
    // Negative while the particle waits for its start.
    float time = 0.0f;
    float flyTime = 0.0f;
    float restTime = 0.0f;
    float angleOffset = 0.0f;
};

class cHint {
public:
    enum EParticleState { kParticleFlying = 0, kParticleResting = 1, kParticleDone = 2 };

    // The particles' settings by default.
    static constexpr int32_t kDefaultParticlesNum = 40;
    static constexpr float kDefaultFlyTime = 1.6f;
    // More particles than this per hint are not launched.
    static constexpr int32_t kMaxParticlesNum = 1000;

    // The pointing arrow: a placement on the target animated by the arrow
    // controller (its target), drawn with the arrow texture. It lets go of
    // both when destroyed.
    class cArrow : public cTransformation {
    public:
        cArrow() = default;
        ~cArrow() override;
        // Takes over the caller's reference; the one held before is released.
        void SetController(cTransformController* controller);
        cTransformController* GetArrowController() const { return m_arrowController; }
        PG50::TTextureRef texture;

    private:
        cTransformController* m_arrowController = nullptr;
    };

    // Charge 0, hint_time 0, not showing. The host and the inventory may be
    // null: what needs them is then skipped.
    explicit cHint(cAidHost* host = nullptr, cInventory* inventory = nullptr);
    // Deletes hint_fx and the animator; the arrow lets go of its controller
    // and texture.
    ~cHint();
    cHint(const cHint&) = delete;
    cHint& operator=(const cHint&) = delete;

    // --- Settings and the charge (hint.cpp) ---

    // Reads the "hint" element; the button is the GUI root's descendant
    // "hint". Settings read before stay unless the element gives them again.
    void LoadSettings(cObject* guiRoot, const PG50::TiXmlNode* element);
    // Recharge, stages, particles, animator, arrow, show time, panel lock and
    // the effect; every frame.
    void Update(float dt);
    // Shows the hint for the target (none: "$hint_failed", and the open
    // window's close button is pointed at for free). With spend the charge
    // goes, unless the target is a link to a location of type 0 to 4.
    void Use(cObject* target, bool spend);
    // Ends a running hint.
    void Cancel();
    // Full at once, the hint cancelled, then enabled by the difficulty.
    void Refill();
    // The charge of a loaded game: held to 0..hint_time (a value that is not
    // a number counts as full).
    void SetCharge(float seconds);
    // A new recharge time; the charge keeps its fraction.
    void SetHintTime(float seconds);
    // Enabling says "$hint_enabled"; disabling says "$hint_disabled" and
    // empties the charge and the recharge time.
    void SetEnabled(bool on);
    // The difficulty's rule: off in expert mode and in custom mode with its
    // hint switch off; on otherwise.
    bool IsEnabledByDifficulty() const;
    // "hint_fade": each stage fades in over its share of the recharge.
    bool IsFadeOn() const { return m_fade; }
    // "hint_anim_only_current_frame": the stages before the current one go out.
    bool IsOnlyCurrentFrame() const { return m_onlyCurrentFrame; }
    // Disables (lock) or enables the GUI "panel" when the lock changes.
    void SetPanelLock(bool on);
    // A destroyed object is no longer pointed at or held here.
    void ForgetObject(const cObject* object);

    // The show runs (elapsed below duration).
    bool IsShowing() const { return m_elapsed < m_duration; }
    // Not showing and fully charged: a new hint may be asked for.
    bool IsReady() const { return !IsShowing() && m_charge >= m_hintTime; }
    // The first stage: no secondary object and no item name yet.
    bool IsFirstStage() const { return !m_secondaryObject && m_itemName.empty(); }
    // The object is the target or the object shown in its place.
    bool IsTargetOrShown(const cObject* object) const {
        return object && (object == m_target || object == m_shownTarget);
    }

    // --- The effect (hint_effect.cpp) ---

    // The target's rectangle: its area (else its bounding rectangle) moved by
    // its hint_offset and, with followMoves, by what its running move or its
    // slot's scroll still has to go. Empty for none.
    PG50::TRect GetTargetRect(cObject* object, bool followMoves);
    // Particles, the animator, hint_fx and the arrow.
    void Draw(float alpha);
    // The effect placed on the target, and the tool aimed from what to use.
    void ShowEffectAtTarget();
    // The target's click gives an item (when counted) or puts an object on the
    // pointer that is meant for another object: the hint moves on to that
    // one, the tool starting at the old target.
    void FollowClickAction(bool countItemGifts);
    void UpdateEffect(float dt);
    // Turns the tool from its place towards the hint point and stretches it
    // to reach it; nothing when the two nearly meet.
    void AimTool();
    // The tool's emitters place their particles along the tool.
    static void ParticleEmitterCallback(float offset[2], void* user);

    // --- Particles (hint_particles.cpp) ---

    // Appends hint_particles_num particles for the target rectangle: they
    // start one after another over 1.2 s and spread evenly around its centre.
    void LaunchParticles(const PG50::TRect& target);
    // A new particle for the ring around the centre at that angle (radians);
    // delayFactor (0..1) delays its start by 1.2 s times it and shortens its
    // rest by as much.
    stHintParticle InitParticle(int32_t centreX, int32_t centreY, float angle, float delayFactor, float flyTime);
    // One frame of a particle: the wait, then the flight, the rest and done.
    void StepParticle(stHintParticle& particle, float dt);
    // Places a flying particle on its path by how much of its flight is done.
    void StepParticleFlight(stHintParticle& particle);
    // Places a resting particle on its ring point and fades it.
    void StepParticleRest(stHintParticle& particle);
    // Draws a started, unfinished particle: the texture centred on it, turned
    // and scaled, additive, at its alpha times the hint's.
    void DrawParticle(const stHintParticle& particle, const PG50::TTextureRef& texture, float hintAlpha);

    // The particles' count (held to 0 .. kMaxParticlesNum) and flight time;
    // the list keeps room for that many.
    void SetParticleSettings(int32_t count, float flyTime);
    int32_t GetParticlesNum() const { return m_particlesNum; }
    float GetFlyTime() const { return m_flyTime; }
    void SetParticleTexture(const PG50::TTextureRef& texture) { m_particleTexture = texture; }
    const PG50::TTextureRef& GetParticleTexture() const { return m_particleTexture; }
    std::vector<stHintParticle>& GetParticles() { return m_particles; }
    const std::vector<stHintParticle>& GetParticles() const { return m_particles; }

    // --- State ---

    float GetHintTime() const { return m_hintTime; }
    float GetCharge() const { return m_charge; }
    float GetDuration() const { return m_duration; }
    float GetElapsed() const { return m_elapsed; }
    cObject* GetButton() const { return m_button; }
    cObject* GetHintFx() const { return m_hintFx; }
    cObject* GetTool() const { return m_tool; }
    cObject* GetTarget() const { return m_target; }
    cObject* GetShownTarget() const { return m_shownTarget; }
    cObject* GetSecondaryObject() const { return m_secondaryObject; }
    cObject* GetRestoreAnim() const { return m_restoreAnim; }
    cObject* GetSecondRestoreAnim() const { return m_secondRestoreAnim; }
    const std::string& GetItemName() const { return m_itemName; }
    const PG50::TVec2& GetHintPoint() const { return m_hintPoint; }
    bool IsPanelLocked() const { return m_panelLocked; }
    cAnimator* GetAnimator() const { return m_animator.get(); }
    cArrow& GetArrow() { return m_arrow; }
    // An object the tool starts from at the next effect, given by the hint's
    // owner; cleared once used.
    void SetSecondTarget(cObject* object) { m_secondTarget = object; }
    // An object the tool starts from when nothing else is found; the target
    // search's caller keeps it for the next effect.
    void SetCallerObject(cObject* object) { m_callerObject = object; }
    cObject* GetCallerObject() const { return m_callerObject; }

private:
    // hint.cpp
    // Raises the flag, fires "OnMessage" on the object and lowers it again.
    void Pulse(cObject* object, const char* flag);
    // The button's fill (a cooldown's target); nothing for another kind.
    void SetButtonFill(float fraction);
    // Shows both restore anims and their stages for the present charge.
    void UpdateStages();
    void UpdateStagesOf(cObject* anim, int32_t count, int32_t stage, float stageTime);
    // The object whose show or enable reveals the target, walked back until
    // a visible, enabled one; the last one found when the walk ends.
    cObject* RevealTarget(cObject* target);
    void UpdateParticles(float dt);
    void UpdatePanelLock();

    // hint_effect.cpp
    void LoadHintFx(const std::string& fileName);
    void LoadArrow(const std::string& file, const std::string& id);
    // The tool placed at the point, started with "OnStart".
    void StartTool(const PG50::TVec2& at);
    void PlaceTool(const PG50::TVec2& at);
    // The item the hint wants used is shown in the bar: its slot's graphic.
    bool PointToolFromItem(const std::string& item);
    void ShowItemUse(const std::string& item);
    // In test mode, where the effect rings and, for a hint with two steps,
    // where the tool starts: "Hint: <target> at <x> <y>[ from <object> at
    // <x> <y>][ with <item>]".
    void ReportPlacement();
    void DrawArrow(float alpha);
    // A uniform number in [0, 1) from the hint's own generator, made on
    // first use from the application's.
    float RandomUnit();

    cAidHost* m_host = nullptr;
    cInventory* m_inventory = nullptr;

    float m_hintTime = 0.0f;
    float m_charge = 0.0f;
    float m_duration = 0.0f;
    float m_elapsed = 0.0f;
    bool m_fade = true;
    bool m_onlyCurrentFrame = true;
    bool m_panelLocked = false;

    // Owned; disabled while idle.
    cObject* m_hintFx = nullptr;
    // Inside hint_fx.
    cObject* m_tool = nullptr;
    // Of the GUI tree.
    cObject* m_button = nullptr;
    cObject* m_restoreAnim = nullptr;
    cObject* m_secondRestoreAnim = nullptr;
    // Of the scene; every one is forgotten when destroyed.
    cObject* m_target = nullptr;
    cObject* m_shownTarget = nullptr;
    cObject* m_secondTarget = nullptr;
    cObject* m_secondaryObject = nullptr;
    // Where the tool of a hint with two steps started (test reports only).
    cObject* m_toolFrom = nullptr;
    cObject* m_callerObject = nullptr;

    PG50::TVec2 m_hintPoint{0.0f, 0.0f};
    std::string m_itemName;
    cArrow m_arrow;
    std::unique_ptr<cAnimator> m_animator;

    std::vector<stHintParticle> m_particles;
    PG50::TTextureRef m_particleTexture;
    std::unique_ptr<std::mt19937> m_random;
    int32_t m_particlesNum = kDefaultParticlesNum;
    float m_flyTime = kDefaultFlyTime;
};
