// cGraphics: the drawable element of a scene object. One class covers five
// kinds: a still image, a frame animation read from its own animation file, a
// particle system, a video and a text. Besides its kind a graphic carries a
// local transformation, visibility with fades, an enable flag, a pick mask for
// hit tests by texture alpha, texture scrolling and tiling, a colour, a blend
// mode, a post-processing effect, a drop shadow and an optional appear-mask
// sparkle effect, and a particle graphic its particle masks. A text graphic shows a localised string, either through the
// framework's text (rendered once into a texture of its own) or through the
// engine's bitmap-font rich text (drawn glyph by glyph).
//
// Life cycle: constructed by its owner's loader (owner set first), read by
// LoadFromXml, given its textures by Load, advanced by Update and drawn by
// Draw every frame while its owner is, stripped by Unload, and destroyed when
// the last reference is released.
//
// The owner is a scene object, reached only through the script host
// (events, world matrix and alpha, area, the pointed object); a graphic
// without owner fires no events and draws in its own space.
//
// The code is split by concern: graphics.cpp (life, state, copying),
// graphics_load.cpp (the element, the animation file, resources),
// graphics_playback.cpp (update, playback, hit test, saved state),
// graphics_draw.cpp (world matrix, drawing, the cover),
// graphics_effects.cpp (the CPU effect passes), graphics_text.cpp (the text
// kind), graphics_particles.cpp (the particle kind) and graphics_video.cpp
// (the video kind's streams).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/geometry.h"
#include "pg50/math.h"
#include "pg50/str.h"
#include "pg50/task.h"
#include "pg50/texture.h"
#include "pg50/xml.h"
#include "scene/indexed.h"
#include "scene/particle_mask.h"
#include "scene/transformation.h"

class cObject;
class cSaveArchive;
class cAppearMaskEffect;
class cParticleEffect;
class cTextGraphic;
class cTheoraVideo;
namespace PG50 {
class TTextGraphic;
}

// The `type` words, in this order.
enum EGraphicsType : int32_t {
    kGraphicsImage = 0,
    kGraphicsAnimation = 1,
    kGraphicsParticles = 2,
    kGraphicsVideo = 3,
    kGraphicsText = 4,
};

// The `effect` words, applied to the picture built by BuildEffectTexture.
enum EGraphicsEffect : int32_t {
    kEffectNone = 0,
    kEffectGrayscale = 1,
    kEffectBlur = 2,
    kEffectBloom = 3,
    kEffectGrayscaleBlur = 4,
};

// One frame of an animation file.
struct stAnimationFrame {
    // Added to the graphic's position while this frame shows.
    float xOffset = 0.0f;
    float yOffset = 0.0f;
    // Texels of the frame's texture.
    PG50::TRect rect;
    // Position in the animation's texture list; one outside it shows nothing.
    int32_t textureIndex = 0;
};

struct stFrameAnimation {
    // 1 / fps; 0 when the file gave no positive fps.
    float frameDuration = 0.0f;
    // Seconds into the cycle, and frameDuration x frame count.
    float time = 0.0f;
    float length = 0.0f;
    // 1 plays the frames last to first.
    int32_t reverse = 0;
    bool playing = false;
    bool loop = false;
    int32_t currentFrame = 0;
    std::vector<stAnimationFrame> frames;
    // One per `texture` element, in file order; empty until Load, and null
    // where a picture did not load.
    std::vector<PG50::TTextureRef> textures;
    std::vector<std::string> texturePaths;
    // The frame after the current one (index into frames), -1 when none, and
    // how far the play position has gone towards it (0..1).
    int32_t nextFrame = -1;
    float nextFraction = 0.0f;

    // True when frames can be shown: at least one frame and a positive
    // frame duration.
    bool IsPlayable() const { return !frames.empty() && frameDuration > 0.0f; }
};

class cGraphics : public cTransformation, public PG50::TTask, public cIndexed {
public:
    cGraphics();
    // Leaves the image reloader and the glints manager, drops the cover when it
    // is this graphic, deletes the appear mask and returns the controller.
    ~cGraphics() override;
    cGraphics(const cGraphics&) = delete;
    cGraphics& operator=(const cGraphics&) = delete;

    // --- References ---

    // The owner holds the first reference; animators and cutscenes add theirs.
    void AddRef() { ++m_refCount; }
    // Deletes the graphic when the count reaches 0. Do not use it after the
    // last release.
    void Release();
    int32_t GetRefCount() const { return m_refCount; }

    // --- Loading (graphics_load.cpp) ---

    // Reads a `graphics` element. Set the owner first: a glint placed by its
    // owner's area and the path completion read it.
    void LoadFromXml(const PG50::TiXmlNode* element);
    // Reads an animation file ("root/animation") into the frame animation;
    // a missing file or node leaves it empty.
    void LoadAnimationFile(const std::string& path);
    // Acquires the textures of the graphic's kind; nothing when loaded or
    // marked unloaded for good.
    void Load();
    // Appends the picture files Load would ask for now.
    void CollectPictures(std::vector<std::string>& files) const;
    // Renders the text texture when it waits for a render (as the update
    // would), for a graphic that shows.
    void RenderPendingText();
    // Appends the images that the `graphics` elements below an element (at
    // any depth) name, read from the elements alone: for warming the
    // pictures of objects not made yet. The objects' substitution pairs and
    // the atlases apply as when they load; templates are not followed, and
    // animations' pictures are left out.
    static void CollectPicturesFromXml(const PG50::TiXmlElement* element, std::vector<std::string>& files);
    // The same for one element read as a graphics (its own image).
    static void CollectPictureFromXml(const PG50::TiXmlElement* element, std::vector<std::string>& files);
    // Releases them; nothing when not loaded.
    void Unload();
    // Releases a text texture rendered while the graphic was not loaded (a
    // hidden object's, ahead of its showing), which Unload leaves.
    void DropTextRenderedAhead();
    bool IsLoaded() const { return m_loaded; }
    bool IsMarkedUnloaded() const { return m_unloaded; }

    // --- Playback (graphics_playback.cpp) ---

    // One frame: controller, fade, appear mask, frame animation, the pointer
    // test (when testPointer) and scrolling; fires the owner's events.
    void Update(float dt, bool testPointer);
    // Advances the frame animation by dt and selects the texture and source
    // rectangle of its frame; false when a non-looping animation has ended.
    bool AdvanceAnimation(float dt);
    void Play(bool reversed);
    void Stop();
    void Restart();
    bool IsPlaying() const;
    // A pointer test in game coordinates against the source rectangle in the
    // graphic's space; with a pick mask, against the alpha of the texel there.
    bool HitTest(const PG50::TPoint& point);

    // Shows or hides over fadeTime seconds from the present opacity; a time of
    // 0 or less jumps. Nothing when the visibility is already that.
    void SetVisible(bool visible, float fadeTime);
    bool IsVisible() const { return m_visible; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }

    // --- Saved state (graphics_playback.cpp) ---

    void SaveState(cSaveArchive& record, const std::string& prefix) override;
    void LoadState(cSaveArchive& record, const std::string& prefix) override;

    // --- Drawing (graphics_draw.cpp) ---

    // The world matrix (frame offset, then the local or override matrix, then
    // the owner's), cached in the draw parameters.
    const PG50::TMat3& GetWorldMatrix();
    const PG50::TMat3& GetMatrix() override { return GetWorldMatrix(); }
    // The rectangle (0, 0, width, height) through the world matrix.
    const PG50::TRect& GetBoundingRect();
    bool IsBoundsValid() const { return m_boundsValid; }
    void InvalidateBounds() { m_boundsValid = false; }

    // Draws shadow, body and appear mask with the ancestors' opacity
    // multiplied in.
    void Draw(float parentAlpha);
    // The texture at a position, unrotated, unscaled, in white.
    void DrawAt(const PG50::TVec2& position);
    // The texture with a given matrix, packed colour (0xAARRGGBB) and alpha,
    // and, when given, source rectangle.
    void DrawWithTransform(const PG50::TMat3& matrix, uint32_t colour, float alpha,
                           const PG50::TRect* sourceRect = nullptr);
    // The texture coordinates of the picture's corners as the graphic draws
    // them: its source rectangle (the tiling rectangle when tiled) mapped
    // onto the texture, moved by the scroll position, and one texel in from
    // the top and bottom so a repeated edge does not bleed. The quad's
    // corners come with them (through the given draw parameters' matrix).
    // False without a loaded texture.
    bool GetTextureQuad(const stDrawParams& params, PG50::TVec2 corners[4], PG50::TVec2& uvTopLeft,
                        PG50::TVec2& uvBottomRight) const;
    // Makes this graphic the cover when none is set and it qualifies: visible,
    // its owner has a back_render_target graphic, blend 0, and fully opaque.
    void NominateCover();

    // The draw-skip cover, one per process: while cover mode is on and a cover
    // is set, every graphic drawn before the cover is skipped. Screens switch
    // the mode on only while they draw the current location's root.
    static cGraphics* GetCover();
    static bool IsCoverMode();
    static void SetCoverMode(bool on);
    // Drops the cover graphic (objects starting to hide call this).
    static void ClearCover();
    // Drops the cover graphic and switches cover mode off; the controller's
    // location update starts with it.
    static void ResetCoverState();

    // --- Effects (graphics_effects.cpp) ---

    // Makes the texture a copy of source reduced by divisor and processed by
    // the graphic's effect, kept across texture refreshes by the image
    // reloader. Only for image graphics.
    void BuildEffectTexture(int32_t divisor, const PG50::TTextureRef& source);
    // Replaces the texture by a copy of its own (type 0), the source
    // rectangle kept, so that writing into it changes no other graphic
    // showing the same picture. False without a lockable texture or when no
    // copy can be made.
    bool MakeTexturePrivate();
    // The image reloader keeps the texture's pixels as they are now and puts
    // them back after a texture refresh.
    void KeepPixelsAcrossRefresh();

    // --- Text (graphics_text.cpp) ---

    // The largest side of a text box read from data, and of a text texture.
    static constexpr int32_t kMaxTextSide = 32768;

    // Sets the text of a text graphic: from the string table when lookUp (a
    // missing id shows the id itself), upper-cased (a-z only) with to_upper,
    // with its constants replaced with replace_constants; reset restarts the
    // appearing text. Fires "OnTextChanged" on the owner, changed or not.
    // Nothing (no event) without a text graphic.
    void SetText(const PG50::str& text, bool lookUp, bool reset);
    // Replaces the constants of the kept text again (variables changed).
    void RefreshConstants();
    // A new text box (the source rectangle's right and bottom); a text texture
    // is made again.
    void SetTextRect(int32_t width, int32_t height);
    // The laid-out text's rectangle in box pixels at scale 1; false (rect
    // untouched) without a text graphic.
    bool GetTextBounds(PG50::TRect& rect) const;
    // Renders the text into the graphic's texture, made first when missing
    // at the smallest powers of two (at least 2) that hold the box. A box
    // side above 32768 gets no texture.
    void RenderTextTexture();

    bool HasTextGraphic() const { return m_frameworkText || m_bitmapText; }
    PG50::TTextGraphic* GetFrameworkText() const { return m_frameworkText.get(); }
    cTextGraphic* GetBitmapText() const { return m_bitmapText.get(); }
    // The text shown now (the appearing prefix while it appears); empty
    // without a text graphic.
    PG50::str GetShownText() const;
    // The text or id last given with reset.
    const PG50::str& GetRawText() const { return m_rawText; }
    // The text before its constants were replaced.
    const PG50::str& GetConstantText() const { return m_constantText; }
    bool IsTextDirty() const { return m_textDirty; }
    bool IsAppearingText() const { return m_appearingText; }
    float GetAppearCharTime() const { return m_appearCharTime; }
    float GetAppearTimer() const { return m_appearTimer; }
    int32_t GetShownCharacters() const { return m_shownChars; }
    int32_t GetTotalCharacters() const { return m_totalChars; }
    bool IsToUpper() const { return m_toUpper; }
    bool ReplacesConstants() const { return m_replaceConstants; }
    bool UsesBitmapFont() const { return m_useBmFont; }
    int32_t GetCharSpacing() const { return m_charSpacing; }
    int32_t GetLinePadding() const { return m_linePadding; }

    // --- Video (graphics_video.cpp) ---

    // Writes the current picture into the texture when one waits (frame
    // dirty): the alpha stream into the alpha bytes under
    // mask_graphics_by_alpha, else the video stream's colours (opaque, with
    // the alpha stream's alpha, or into the alpha mask's colour bytes).
    void UploadVideoFrame();
    // Makes the texture the video is written into: the alpha_mask image, the
    // masked picture (mask_graphics_by_alpha), or a new texture of the
    // picture size. An image whose size is not the stream's gives none. A
    // texture made makes the graphic a texture-refresh listener.
    void CreateVideoTexture();
    // The colour stream (none under mask_graphics_by_alpha) and the alpha
    // stream (none without alpha).
    cTheoraVideo* GetVideoStream() const { return m_videoStream.get(); }
    cTheoraVideo* GetAlphaStream() const { return m_alphaStream.get(); }
    // The stream whose end is the video's: the alpha stream under
    // mask_graphics_by_alpha, else the colour stream.
    cTheoraVideo* GetDrivingStream() const;
    bool IsFrameDirty() const { return m_frameDirty; }

    // --- State ---

    // The framework recreated its textures (a graphic registered as a
    // texture-refresh listener): a text is rendered again at the next update
    // and a video writes its current picture again at the next draw; nothing
    // to do for images and animations, whose textures come from files.
    // Answers true.
    bool OnTexturesRefreshed() override;

    // Copies another graphic's kind, placement, state, draw parameters,
    // texture and animation; the index becomes -1.
    void CopyFrom(const cGraphics& other);

    cObject* GetOwner() const { return m_owner; }
    void SetOwner(cObject* owner) { m_owner = owner; }

    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    const std::string& GetName() const { return m_name; }
    void SetName(const std::string& name) { m_name = name; }
    const std::string& GetSource() const { return m_source; }
    void SetSource(const std::string& source) { m_source = source; }
    int32_t GetEffect() const { return m_effect; }
    void SetEffect(int32_t effect) { m_effect = effect; }
    bool IsPickMask() const { return m_pickMask; }
    bool IsGlint() const { return m_glint; }
    bool IsGlintHo() const { return m_glintHo; }
    bool IsTiled() const { return m_tiled; }
    const PG50::TRect& GetTextureModeRect() const { return m_textureModeRect; }
    // The tiling rectangle of a tiled graphic (frames stretch their edges so).
    void SetTextureModeRect(const PG50::TRect& rect) {
        m_textureModeRect = rect;
        m_boundsValid = false;
    }
    float GetAnimationSpeed() const { return m_animationSpeed; }

    // The picture drawn; SetTexture also makes the whole texture the source
    // rectangle (an empty texture clears it).
    const PG50::TTextureRef& GetTexture() const { return m_texture; }
    void SetTexture(const PG50::TTextureRef& texture);
    const PG50::TRect& GetSourceRect() const { return m_drawParams.sourceRect; }
    // Sets the source rectangle and marks it as given (flag bit 4).
    void SetSourceRect(const PG50::TRect& rect);
    // The texture_mode rectangle when tiled, else the source rectangle: the
    // picture's rectangle in texels.
    const PG50::TRect& GetImageRect() const { return m_tiled ? m_textureModeRect : m_drawParams.sourceRect; }
    // Its width and height.
    int32_t GetWidth() const;
    int32_t GetHeight() const;

    stDrawParams& GetDrawParams() { return m_drawParams; }
    const stDrawParams& GetDrawParams() const { return m_drawParams; }
    int32_t GetBlendMode() const { return m_drawParams.blendMode; }
    void SetBlendMode(int32_t mode) { m_drawParams.blendMode = mode; }
    PG50::TColor GetColor() const { return {m_drawParams.r, m_drawParams.g, m_drawParams.b, m_drawParams.a}; }
    void SetColor(const PG50::TColor& colour);

    // Shadow on when the offset is not (0, 0); only then are offset and
    // colour stored.
    void SetShadow(const PG50::TVec2& offset, const PG50::TColor& colour);
    bool HasShadow() const { return m_shadowOn; }
    bool IsStroke() const { return m_stroke; }
    const PG50::TVec2& GetShadowOffset() const { return m_shadowOffset; }
    const PG50::TColor& GetShadowColor() const { return m_shadowColor; }

    const PG50::TVec2& GetUVOffset() const { return m_uvOffset; }
    void SetUVOffset(const PG50::TVec2& offset) { m_uvOffset = offset; }
    const PG50::TVec2& GetUVDirection() const { return m_uvDirection; }
    void SetUVDirection(const PG50::TVec2& direction) { m_uvDirection = direction; }

    float GetFadeLength() const { return m_fadeLength; }
    float GetFadeTime() const { return m_fadeTime; }

    stFrameAnimation& GetAnimation() { return m_animation; }
    const stFrameAnimation& GetAnimation() const { return m_animation; }

    cAppearMaskEffect* GetAppearMask() const { return m_appearMask.get(); }

    // --- Particles (graphics_particles.cpp) ---

    // The particle kind's running effect; null until loaded, or when the
    // effect file is missing or rejected.
    cParticleEffect* GetParticleEffect() const { return m_particleEffect.get(); }
    // The mask graphic and target its particles follow, once resolved.
    const stSceneParticleMask& GetParticleMask() const { return m_particleMask; }

    // Part rigs drive a graphic through these (not owned; null releases).
    void SetOverrideMatrix(const PG50::TMat3* matrix) {
        m_overrideMatrix = matrix;
        m_matrixValid = false;
    }
    void SetOverrideOpacity(const float* opacity) { m_overrideOpacity = opacity; }

    // Particle and video kinds: the position kept while the graphic has no
    // open streams (unloaded, or restored from a saved state), and what the
    // element gave.
    float GetPlaybackTime() const { return m_playbackTime; }
    bool GetPlayFlag() const { return m_play; }
    bool HasEnded() const { return m_ended; }
    bool IsVideoLooping() const { return m_loop; }
    int32_t GetLoopsCount() const { return m_loopsCount; }
    const std::string& GetAlphaMaskPath() const { return m_alphaMask; }
    const std::string& GetAlphaVideoPath() const { return m_alphaVideo; }
    bool UsesAlphaMaskTexture() const { return m_alphaMaskTexture; }
    bool IsMaskedByAlpha() const { return m_maskGraphicsByAlpha; }
    bool InheritsTransform() const { return m_inheritTransform; }
    bool MovesIntoMask() const { return m_moveInto; }
    const std::string& GetMaskObjectName() const { return m_maskObject; }
    const std::string& GetMaskGraphicsName() const { return m_maskGraphics; }
    const std::string& GetParticleTargetName() const { return m_particleTarget; }

private:
    // graphics_load.cpp
    void ReadSourceForKind(const PG50::TiXmlNode* element);
    void LoadImageTexture();

    // graphics_playback.cpp
    void FireOwnerEvent(int32_t event);
    void UpdateController(float dt);
    void UpdateFade(float dt);
    void ShowAnimationFrame(int32_t index);

    // graphics_draw.cpp
    void DrawShadow(float parentAlpha);
    void DrawBody();
    void DrawAnimationFrame(float alpha);
    void DrawTexture(const PG50::TTextureRef& texture, const stDrawParams& params);
    void DrawQuad(const PG50::TTextureRef& texture, const stDrawParams& params);
    bool GetQuadOf(const PG50::TTextureRef& texture, const stDrawParams& params, PG50::TVec2 corners[4],
                   PG50::TVec2& uvTopLeft, PG50::TVec2& uvBottomRight) const;

    // graphics_particles.cpp
    // Load: the effect, its masks, then the pre-run or the finish.
    void LoadParticleEffect();
    // Unload: the effect's active flag and time kept for the next Load.
    void UnloadParticleEffect();
    // Finds the mask graphic and the target while no mask graphic is set.
    void ResolveParticleMasks();
    // Step 6 of the update and step 9 of the draw.
    void UpdateParticles(float dt);
    void DrawParticles();

    // graphics_video.cpp
    void CreateVideoStreams();
    // The video parts of Load and Unload: the streams opened and their
    // position restored; the position kept and the streams closed.
    void OpenVideo();
    void RestoreVideoPosition();
    void CloseVideo();
    // Update step 7: the streams advance and the end is reported.
    void UpdateVideo(float dt);
    void PlayVideo();
    void RestartVideo();
    void StopVideo();
    bool IsVideoPlaying() const;
    void SaveVideoState(cSaveArchive& record, const std::string& prefix) const;
    void LoadVideoState(cSaveArchive& record, const std::string& prefix);
    // New streams of the other's files and its position, opened when it is
    // loaded; the picture is written into a texture of the copy's own.
    void CopyVideoFrom(const cGraphics& other);

    // graphics_text.cpp
    void LoadTextAttributes(const PG50::TiXmlNode* element);
    // Steps 8 and 9 of the update: the appearing text and the text texture.
    void UpdateText(float dt);
    // Renders the text texture when it waits for a render.
    void RenderTextWhenDue();
    void DrawBitmapText();
    void CopyTextFrom(const cGraphics& other);

    // Leaves the image reloader (a no-op when not registered).
    void ForgetReloaderRecord();

    int32_t m_type = kGraphicsImage;
    std::string m_name;
    int32_t m_refCount = 1;
    bool m_visible = true;
    bool m_enabled = true;
    bool m_glint = false;
    bool m_glintHo = false;
    bool m_loaded = false;
    bool m_unloaded = false;
    bool m_boundsValid = false;
    bool m_pickMask = false;
    int32_t m_effect = kEffectNone;
    const PG50::TMat3* m_overrideMatrix = nullptr;
    const float* m_overrideOpacity = nullptr;
    std::string m_source;
    float m_playbackTime = 0.0f;
    bool m_play = true;
    bool m_ended = false;
    std::string m_alphaMask;
    std::string m_alphaVideo;
    bool m_loop = false;
    int32_t m_loopsCount = -1;
    bool m_shadowOn = false;
    bool m_stroke = false;
    PG50::TVec2 m_shadowOffset;
    PG50::TColor m_shadowColor{0.0f, 0.0f, 0.0f, 0.0f};
    float m_fadeLength = 0.0f;
    float m_fadeTime = 0.0f;
    bool m_alphaMaskTexture = false;
    bool m_maskGraphicsByAlpha = false;
    // A decoded picture waits for the next draw.
    bool m_frameDirty = false;
    // The alpha mask or masked picture did not fit the stream: not fetched
    // again until the next Load.
    bool m_videoTextureRefused = false;
    std::unique_ptr<cTheoraVideo> m_videoStream;
    std::unique_ptr<cTheoraVideo> m_alphaStream;
    PG50::TTextureRef m_texture;
    std::unique_ptr<cAppearMaskEffect> m_appearMask;
    bool m_moveInto = false;
    std::string m_maskObject;
    std::string m_maskGraphics;
    std::string m_particleTarget;
    std::unique_ptr<cParticleEffect> m_particleEffect;
    stSceneParticleMask m_particleMask;
    bool m_inheritTransform = true;
    float m_animationSpeed = 1.0f;
    PG50::TVec2 m_uvOffset;
    PG50::TVec2 m_uvDirection;
    PG50::TRect m_textureModeRect;
    bool m_tiled = false;
    // The text kind.
    std::unique_ptr<PG50::TTextGraphic> m_frameworkText;
    std::unique_ptr<cTextGraphic> m_bitmapText;
    PG50::str m_constantText;
    bool m_replaceConstants = false;
    bool m_toUpper = false;
    bool m_useBmFont = false;
    int32_t m_charSpacing = 0;
    int32_t m_linePadding = 5;
    bool m_appearingText = false;
    float m_appearCharTime = 0.1f;
    float m_appearTimer = 0.0f;
    int32_t m_shownChars = 0;
    int32_t m_totalChars = 0;
    PG50::str m_rawText;
    bool m_textDirty = false;
    // The font and size the text was made with (copies make theirs alike).
    PG50::str m_fontName;
    int32_t m_fontSize = 10;
    stFrameAnimation m_animation;
    PG50::TRect m_boundingRect;
    stDrawParams m_drawParams;
    cObject* m_owner = nullptr;
};

// A text's constants replaced: every "$USERNAME$" by the current profile's
// name; then each word beginning with "_$" (up to the next space) by the
// decimal value of the game variable its rest names; then each word beginning
// with "$" by the value of the variable of that whole name. A missing
// variable reads 0. An inserted name is not searched for words again.
PG50::str ReplaceTextConstants(const PG50::str& text);

// The graphic's colour takes the four values r, g, b, a (0..1); nothing for a
// null graphic.
void CopyColor4(const float colour[4], cGraphics* graphics);

// For each graphic in order: a particle system is placed on the first
// graphic's pivot as it stands at that moment; any other graphic's pivot
// becomes the centre of its rectangle (the tiling rectangle when tiled, else
// the source rectangle). Every matrix is marked stale. A scene object hands
// its graphics list.
void CenterAllGraphicPivots(const std::vector<cGraphics*>& graphics);
