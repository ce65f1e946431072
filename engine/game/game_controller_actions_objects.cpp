// cGameController: the actions on the target object itself: visibility,
// enabling, timers, graphics playback and appearance, keyframe controllers and
// property animations, drawing order, widgets' commands and object flags.
#include <cmath>
#include <limits>

#include "core/geometry.h"
#include "game/game_controller.h"
#include "media/particle_effect.h"
#include "scene/controller_library.h"
#include "scene/graphics.h"
#include "scene/object.h"
#include "scene/part_animation.h"
#include "scene/transform_controller.h"
#include "script/action_params.h"

// Carries out one record on the object that RunAction resolved for it. Each case reads its
// parameters from the record by name and passes them to the object, to one of its graphics, or to
// a widget function after checking the object's class. An empty or unknown graphic name does not
// mean the same everywhere: depending on the case it stands for nothing, the first unnamed
// graphic, the object itself or all its graphics. Starting a keyframe controller is left to
// StartTransform, which also settles who owns the controller. Nothing is reported back, so a case
// that finds nothing to act on just lets the action list go on.
void cGameController::RunObjectAction(const stActionRun& run) {
    cActionRecord& record = run.record;
    cObject* target = run.target;
    // The cases below use target without a further check.
    if (!target) return;
    // The named graphic: the first of that name, "#n" the n-th; an empty name
    // finds the first unnamed graphic.
    auto named = [&](const std::string& name) { return target->FindGraphics(name); };

    switch (record.kind) {
        // --- Visibility, enabling and timers ---
        case ActionKind::ShowObject:
            target->SetVisible(ActionFlag(record, ActionKind::ShowObject, "value"),
                               ActionFloat(record, ActionKind::ShowObject, "fade_time"),
                               ActionFlag(record, ActionKind::ShowObject, "recurent"));
            break;
        case ActionKind::ShowGraphics: {
            const std::string& name = ActionText(record, ActionKind::ShowGraphics, "graphics");
            // An empty name is turned away here, since the lookup would otherwise pick the first
            // unnamed graphic and show or hide that one.
            cGraphics* graphics = name.empty() ? nullptr : named(name);
            if (graphics) {
                graphics->SetVisible(ActionFlag(record, ActionKind::ShowGraphics, "value"),
                                     ActionFloat(record, ActionKind::ShowGraphics, "fade_time"));
            }
            break;
        }
        case ActionKind::EnableObject:
            target->SetEnabled(ActionFlag(record, ActionKind::EnableObject, "value"),
                               ActionFlag(record, ActionKind::EnableObject, "recurent"));
            break;
        case ActionKind::EnableGraphics:
            // Unlike ShowGraphics, an empty name is let through and acts on the first unnamed
            // graphic. PlayAnim and StopAnim work the same way.
            if (cGraphics* graphics = named(ActionText(record, ActionKind::EnableGraphics, "graphics"))) {
                graphics->SetEnabled(ActionFlag(record, ActionKind::EnableGraphics, "value"));
            }
            break;
        case ActionKind::StartTimer: {
            // The timer is set first and the random part added to it afterwards; the other way
            // round, SetTimer would replace what had been added.
            target->SetTimer(ActionFloat(record, ActionKind::StartTimer, "duration"),
                             ActionFloat(record, ActionKind::StartTimer, "period"), 0.0f);
            const float random = ActionFloat(record, ActionKind::StartTimer, "random");
            // Zero or a negative value leaves the timer exactly as set above.
            if (random > 0.0f) target->AddRandomTimerTime(random);
            break;
        }
        case ActionKind::StopTimer:
            // There is no separate stop call: a timer is stopped by setting all three of its
            // values to zero.
            target->SetTimer(0.0f, 0.0f, 0.0f);
            break;

        // --- Graphics playback and appearance ---
        case ActionKind::PlayAnim:
            if (cGraphics* graphics = named(ActionText(record, ActionKind::PlayAnim, "graphics"))) {
                graphics->Play(ActionFlag(record, ActionKind::PlayAnim, "reverse"));
            }
            break;
        case ActionKind::StopAnim:
            if (cGraphics* graphics = named(ActionText(record, ActionKind::StopAnim, "graphics"))) graphics->Stop();
            break;
        case ActionKind::RestartGraphics: {
            cGraphics* graphics = named(ActionText(record, ActionKind::RestartGraphics, "graphics"));
            // The test is on the name of the graphic that was found, not on the one asked for. A
            // named graphic restarts alone; an unknown name, or a match that has no name of its
            // own, restarts all graphics of the object.
            if (graphics && !graphics->GetName().empty()) {
                graphics->Restart();
            } else {
                const std::vector<cGraphics*>& all = target->GetGraphics();
                // Walked by index with the size read anew at each step, so no iterator is held
                // across Restart.
                for (size_t i = 0; i < all.size(); ++i) all[i]->Restart();
            }
            break;
        }
        case ActionKind::ShowText: {
            const std::string& name = ActionText(record, ActionKind::ShowText, "graphics");
            const std::string& text = ActionText(record, ActionKind::ShowText, "text");
            // Without a graphic name the text belongs to the widget itself. Only static texts and
            // edit boxes take it; for other classes nothing happens, and no unnamed graphic is
            // tried.
            if (name.empty()) {
                if (target->GetClassCode() == kClassStaticText) {
                    SetStaticText(target, text, true);
                } else if (target->GetClassCode() == kClassEditbox) {
                    SetEditboxText(target, text);
                }
            } else if (cGraphics* graphics = named(name)) {
                // Graphics take the platform's string type, hence the conversion that the widget
                // calls above do without.
                graphics->SetText(PG50::str(text), true, true);
            }
            break;
        }
        case ActionKind::SetOpacity: {
            const std::string& name = ActionText(record, ActionKind::SetOpacity, "graphics");
            // The stored opacity is held to 0..1.
            const float value = ActionFloat(record, ActionKind::SetOpacity, "value");
            // An empty name means the whole object here, whereas a name that is not found changes
            // nothing.
            if (name.empty()) {
                target->SetOpacity(value);
            } else if (cGraphics* graphics = named(name)) {
                graphics->SetOpacity(value);
            }
            break;
        }
        case ActionKind::SetColor: {
            const std::string& name = ActionText(record, ActionKind::SetColor, "graphics");
            const PG50::TColor colour(ActionFloat(record, ActionKind::SetColor, "r"),
                                      ActionFloat(record, ActionKind::SetColor, "g"),
                                      ActionFloat(record, ActionKind::SetColor, "b"),
                                      ActionFloat(record, ActionKind::SetColor, "a"));
            // Only a static text takes the colour itself. On an object of another class an empty
            // name goes on to the lookup and colours the first unnamed graphic.
            if (name.empty() && target->GetClassCode() == kClassStaticText) {
                SetStaticTextColor(target, colour);
            } else if (cGraphics* graphics = named(name)) {
                graphics->SetColor(colour);
            }
            break;
        }
        case ActionKind::SetShadowParams: {
            const std::string& name = ActionText(record, ActionKind::SetShadowParams, "graphics");
            const PG50::TVec2 offset(ActionFloat(record, ActionKind::SetShadowParams, "x"),
                                     ActionFloat(record, ActionKind::SetShadowParams, "y"));
            const PG50::TColor colour(ActionFloat(record, ActionKind::SetShadowParams, "r"),
                                      ActionFloat(record, ActionKind::SetShadowParams, "g"),
                                      ActionFloat(record, ActionKind::SetShadowParams, "b"),
                                      ActionFloat(record, ActionKind::SetShadowParams, "a"));
            // Same choice as in SetColor. Mind the argument order: the static text call takes
            // colour then offset, the graphic's call offset then colour.
            if (name.empty() && target->GetClassCode() == kClassStaticText) {
                SetStaticTextShadow(target, colour, offset);
            } else if (cGraphics* graphics = named(name)) {
                graphics->SetShadow(offset, colour);
            }
            break;
        }
        case ActionKind::SetUVDirection: {
            const PG50::TVec2 direction(ActionFloat(record, ActionKind::SetUVDirection, "u"),
                                        ActionFloat(record, ActionKind::SetUVDirection, "v"));
            // When no graphic matches, the direction goes to all of the object's graphics, so a
            // misspelt name changes every one of them.
            if (cGraphics* graphics = named(ActionText(record, ActionKind::SetUVDirection, "graphics"))) {
                graphics->SetUVDirection(direction);
            } else {
                for (cGraphics* each : target->GetGraphics()) each->SetUVDirection(direction);
            }
            break;
        }
        case ActionKind::SetAirVector: {
            const std::string& name = ActionText(record, ActionKind::SetAirVector, "graphics");
            cGraphics* graphics = name.empty() ? nullptr : named(name);
            // Only a particle graphic has an air vector to set; a graphic of another type is left
            // alone, and so is an empty name.
            if (graphics && graphics->GetType() == kGraphicsParticles) {
                SetParticleAirVector(graphics, ActionFloat(record, ActionKind::SetAirVector, "x"),
                                     ActionFloat(record, ActionKind::SetAirVector, "y"),
                                     ActionFloat(record, ActionKind::SetAirVector, "z"));
            }
            break;
        }
        case ActionKind::SetCursor:
            target->SetCursor(ActionText(record, ActionKind::SetCursor, "cursor"));
            break;

        // --- Keyframe controllers and property animation ---
        case ActionKind::StartTransform:
            StartTransform(run);
            break;
        case ActionKind::StopTransform:
        case ActionKind::ResumeTransform: {
            // Read by position because the two kinds share this case, while ActionText looks a
            // parameter up under one given kind.
            const std::string& name = record.texts[0];  // "graphics" of both kinds
            cTransformation* owner = target;
            // A name that is not found leaves owner null and the action does nothing; it does not
            // fall back to the object's own controller.
            if (!name.empty()) owner = named(name);
            cTransformController* controller = owner ? owner->GetController() : nullptr;
            // Stopping only pauses: the controller stays attached with its time, which is what
            // lets ResumeTransform carry on from the same place.
            if (controller) controller->SetPaused(record.kind == ActionKind::StopTransform);
            break;
        }
        case ActionKind::SyncTransform: {
            cObject* sender = run.sender;
            // The sender supplies the position and the target owns the controller that is moved,
            // so both are needed.
            if (!sender) break;
            // A slider's value or a spinner's angle, as a percentage of the
            // controller's length; any other sender does nothing.
            float percent = 0.0f;
            if (sender->GetClassCode() == kClassSlider) {
                int32_t value = 0;
                // GetSliderValue reports failure through its result; without a value the
                // controller keeps the position it had.
                if (!GetSliderValue(sender, value)) break;
                percent = float(value);
            } else if (sender->GetClassCode() != kClassSpinner || !GetSpinnerAngle(sender, percent)) {
                break;
            }
            // Only a controller on the object itself is driven here; those on its graphics are not
            // touched.
            cTransformController* controller = target->GetController();
            if (!controller) break;
            // Shown at that position and held there.
            controller->SetTime(percent * controller->GetLength() * 0.01f);
            // The order matters. The controller is released, updated by a step of zero so that the
            // time just set is applied without moving on, and paused last; without that last call
            // it would play on from there by itself.
            controller->SetPaused(false);
            controller->Update(0.0f);
            controller->SetPaused(true);
            break;
        }
        case ActionKind::SetTransform: {
            const int32_t property = ActionInt(record, ActionKind::SetTransform, "prop_type");
            // Valid properties run from Pivot up to but not including None, so None itself is
            // refused along with anything outside the range.
            if (property < TransformProperty::Pivot || property >= TransformProperty::None) break;
            const std::string& name = ActionText(record, ActionKind::SetTransform, "graphics");
            // Both an empty name and one that is not found leave this null, and the animation then
            // goes to the object itself.
            cGraphics* graphics = name.empty() ? nullptr : named(name);
            const float time = ActionFloat(record, ActionKind::SetTransform, "time");
            // The cast gives both branches the shared base type; a cGraphics pointer and a cObject
            // pointer have no common type of their own for the conditional.
            cTransformation::AnimateProperty(graphics ? static_cast<cTransformation*>(graphics) : target, property,
                                             time, ActionFlag(record, ActionKind::SetTransform, "append"),
                                             ActionFlag(record, ActionKind::SetTransform, "spline"),
                                             ActionFlag(record, ActionKind::SetTransform, "reverse"),
                                             ActionFloat(record, ActionKind::SetTransform, "x"),
                                             ActionFloat(record, ActionKind::SetTransform, "y"));
            // With a time of exactly 0 the object's transform is invalidated right here. A timed
            // change, or one made on a graphic, does not pass through this call.
            if (!graphics && time == 0.0f) target->InvalidateTransform();
            break;
        }

        // --- Drawing order and widgets ---
        case ActionKind::MoveObjectOnTop:
        case ActionKind::MoveObjectOnBottom: {
            // The order is kept in the parent's list of children, so an object without a parent
            // has nothing to be reordered in.
            cObject* parent = target->GetParent();
            if (!parent) break;
            // Reordering is a removal followed by a new insertion, with the flag choosing the end.
            // The target must come out first, or it would be added to a parent that still lists
            // it.
            parent->RemoveChild(target);
            parent->AddChild(target, record.kind == ActionKind::MoveObjectOnTop);
            break;
        }
        case ActionKind::SetSliderPosition:
            // Widget commands check the class first, since the functions they call expect that
            // kind of widget; on an object of another class the record is ignored.
            if (target->GetClassCode() == kClassSlider) {
                // The position is stored as a float in the record while a slider's value is a
                // whole number, so it is converted here.
                SetSliderValue(target, TruncateToInt(ActionFloat(record, ActionKind::SetSliderPosition, "position")),
                               false);
            }
            break;
        case ActionKind::ShowMessagePager:
            if (target->GetClassCode() == kClassPager) {
                HandlePagerCommand(target, ActionText(record, ActionKind::ShowMessagePager, "text"),
                                   ActionText(record, ActionKind::ShowMessagePager, "sender"));
            }
            break;
        case ActionKind::SetRoutePosition:
            if (target->GetClassCode() == kClassRoute) {
                SetRoutePosition(target, ActionFloat(record, ActionKind::SetRoutePosition, "value"),
                                 ActionFlag(record, ActionKind::SetRoutePosition, "append"));
            }
            break;
        case ActionKind::SetObjectOnMousePosition: {
            PG50::TPoint pointer;
            // When the pointer's position cannot be read the object stays where it is, rather than
            // jumping to an unset point.
            if (!GetPointerPosition(pointer)) break;
            target->SetPosition(PG50::TVec2(float(pointer.x), float(pointer.y)));
            break;
        }

        // --- Object properties ---
        case ActionKind::SetHintPriority:
            target->SetHintPriority(ActionInt(record, ActionKind::SetHintPriority, "hint_priority"));
            break;
        case ActionKind::SetPickable:
            target->SetPickable(ActionFlag(record, ActionKind::SetPickable, "value"));
            break;
        case ActionKind::SetSavingEnabledObject:
            target->SetSavingEnabled(ActionFlag(record, ActionKind::SetSavingEnabledObject, "saving_enabled"));
            break;
        case ActionKind::StartAnimation:
            target->PlayHierarchyAnimation(ActionText(record, ActionKind::StartAnimation, "name"),
                                           ActionFlag(record, ActionKind::StartAnimation, "loop"),
                                           ActionFlag(record, ActionKind::StartAnimation, "restart"),
                                           ActionFloat(record, ActionKind::StartAnimation, "speed"));
            break;
        case ActionKind::StopAnimation:
            // The rig is paused, not removed, and an object without a rig is left alone.
            if (cPartAnimation* rig = target->GetPartAnimation()) rig->SetPaused(true);
            break;
        default:
            break;
    }
}

void cGameController::SetParticleAirVector(cGraphics* graphics, float x, float y, float z) {
    // Takes a null graphic as well as one without an effect, and does nothing for either.
    if (cParticleEffect* effect = graphics ? graphics->GetParticleEffect() : nullptr) effect->SetAirVector(x, y, z);
}

// Fetches a controller by source and id, sets it up from the record and attaches it to the object
// or to one named graphic. From a successful fetch on, this method has to see that the controller
// is either attached or released.
void cGameController::StartTransform(const stActionRun& run) {
    const cActionRecord& record = run.record;
    cObject* target = run.target;
    cTransformController* controller = GetController(ActionText(record, ActionKind::StartTransform, "source"),
                                                     ActionText(record, ActionKind::StartTransform, "id"));
    if (!controller) return;
    // All settings are made before attaching, so the controller starts with its final loop, speed,
    // spline and direction.
    controller->SetLoop(ActionFlag(record, ActionKind::StartTransform, "loop"));
    controller->SetSpeed(ActionFloat(record, ActionKind::StartTransform, "speed"));
    controller->SetSpline(ActionFlag(record, ActionKind::StartTransform, "spline"));
    controller->SetReversed(ActionFlag(record, ActionKind::StartTransform, "reverse"));
    const bool append = ActionFlag(record, ActionKind::StartTransform, "append");
    const std::string& name = ActionText(record, ActionKind::StartTransform, "graphics");
    // Read before AttachController, like the opacity test below. Once the controller has been
    // handed over, this method does not touch it again.
    const int32_t blending = controller->GetBlendingMode();

    if (name.empty()) {
        // One opacity key is enough for the controller to count as driving the opacity; a fade
        // under way would otherwise work on the same value.
        const bool drivesOpacity = controller->GetKeyCount(kPropertyOpacity) > 0;
        target->AttachController(controller, append);
        // The controller's opacity keys take over from a fade under way.
        if (drivesOpacity && target->GetFadeElapsed() < target->GetFadeTime()) target->FinishFade();
        // A controller on the whole object passes its blending on to the graphics, but only to
        // those still at mode 0; a graphic that has a mode of its own keeps it.
        for (cGraphics* graphics : target->GetGraphics()) {
            if (graphics->GetBlendMode() == 0) graphics->SetBlendMode(blending);
        }
        return;
    }
    cGraphics* graphics = target->FindGraphics(name);
    if (!graphics) {
        // Nobody took the controller over, so it must be given back here or it would leak.
        controller->Release();
        return;
    }
    graphics->AttachController(controller, append);
    // A graphic addressed by name gets the controller's blending whatever mode it had, unlike the
    // graphics in the whole-object case above.
    graphics->SetBlendMode(blending);
}
