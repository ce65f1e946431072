// cGraphics: the `graphics` element, the animation file, and loading and
// unloading resources.
#include <optional>
#include <string>
#include <vector>

#include "core/xml_document.h"
#include "media/image_reloader.h"
#include "media/media_services.h"
#include "media/particles_manager.h"
#include "pg50/debug.h"
#include "scene/appear_mask_effect.h"
#include "scene/atlas_registry.h"
#include "scene/glints_manager.h"
#include "scene/graphics.h"
#include "script/script_host.h"

namespace {

// The comparison is case-sensitive, and an unknown word falls back to an image, the same kind as a
// missing attribute.
int32_t TypeFromWord(const std::string& word) {
    if (word == "image") return kGraphicsImage;
    if (word == "animation") return kGraphicsAnimation;
    if (word == "particle_system") return kGraphicsParticles;
    if (word == "video") return kGraphicsVideo;
    if (word == "text") return kGraphicsText;
    return kGraphicsImage;
}

// An unknown word gives no effect, for which RunPass copies the reduced picture unchanged.
int32_t EffectFromWord(const std::string& word) {
    if (word == "grayscale") return kEffectGrayscale;
    if (word == "blur") return kEffectBlur;
    if (word == "bloom") return kEffectBloom;
    if (word == "grayscale_blur") return kEffectGrayscaleBlur;
    return kEffectNone;
}

int32_t BlendFromWord(const std::string& word) {
    if (word == "subtractive" || word == "sub") return PG50::kBlendSubtractive;
    if (word == "additive" || word == "add") return PG50::kBlendAdditive;
    if (word == "multiplicative" || word == "mul") return PG50::kBlendMultiply;
    return PG50::kBlendNormal;
}

// An empty path stays empty, so that later empty() checks still mean that no source was given.
std::string CompletePath(const std::string& path) {
    return path.empty() ? path : GetScriptHost().CompleteAssetPath(path);
}

}  // namespace

// Reads the description without loading the main picture; Load does that later. The order matters:
// the type decides which attributes are read, the path is completed before ReadSourceForKind uses
// it, and an explicit source rectangle comes after the atlas lookup so that it can replace the
// atlas's rectangle.
void cGraphics::LoadFromXml(const PG50::TiXmlNode* element) {
    if (!element) return;
    XmlGetInt(element, "index", m_index);
    XmlGetString(element, "name", m_name);
    XmlGetBool(element, m_enabled, "enabled");
    XmlGetBool(element, m_pickMask, "pick_mask");
    XmlGetFloat(element, "u_direction", m_uvDirection.x);
    XmlGetFloat(element, "v_direction", m_uvDirection.y);
    // A pick mask without a visibility of its own is an invisible hit area.
    if (!XmlGetBool(element, m_visible, "visible") && m_pickMask) m_visible = false;
    // Opacity starts from the final visibility, so this has to follow the pick mask rule above.
    m_opacity = m_visible ? 1.0f : 0.0f;
    XmlGetFloat(element, "animation_speed", m_animationSpeed);
    XmlGetBool(element, m_inheritTransform, "inherit_transform");
    XmlGetBool(element, m_glint, "glint");
    XmlGetBool(element, m_glintHo, "glint_ho");
    // Setting glint_ho alone is enough to make this a glint. Load tells the two apart: it stops a
    // plain glint and leaves this kind as it is.
    if (m_glintHo) m_glint = true;
    if (m_glint) GetGlintsManager().AddPending(this);

    std::string word;
    m_type = XmlGetString(element, "type", word) ? TypeFromWord(word) : kGraphicsImage;
    if (m_type == kGraphicsImage && XmlGetString(element, "effect", word)) m_effect = EffectFromWord(word);
    if (m_type != kGraphicsText) XmlGetString(element, "source", m_source);
    m_source = CompletePath(m_source);
    if (m_type == kGraphicsVideo) {
        XmlGetBool(element, m_maskGraphicsByAlpha, "mask_graphics_by_alpha");
        // The two ways of masking exclude each other: a separate mask is read just when the video
        // does not mask graphics by its own alpha.
        if (!m_maskGraphicsByAlpha) XmlGetString(element, "alpha_mask", m_alphaMask);
        if (XmlGetString(element, "alpha", m_alphaVideo)) m_alphaVideo = CompletePath(m_alphaVideo);
        XmlGetBool(element, m_loop, "loop");
        XmlGetInt(element, "loops_count", m_loopsCount);
        XmlGetBool(element, m_play, "play");
        // Called before ReadSourceForKind, so at this point m_source does not yet carry the
        // "?dynamic" suffix.
        CreateVideoStreams();
    }
    if (!m_source.empty()) ReadSourceForKind(element);

    // An animation takes its rectangles from the frames in its file, so one given here would
    // conflict with them.
    if (m_type != kGraphicsAnimation) {
        if (const PG50::TiXmlNode* rect = XmlFindNode(element, "source_rect")) {
            int x = 0, y = 0, w = 0, h = 0;
            XmlGetInt(rect, "x", x);
            XmlGetInt(rect, "y", y);
            XmlGetInt(rect, "w", w);
            XmlGetInt(rect, "h", h);
            // The rectangle stores edges, not a size: x = 10 and w = 50 give a right edge of 60.
            // Adding in 64 bits avoids signed overflow on huge values from data.
            m_drawParams.sourceRect = PG50::TRect(x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h));
            // Without the flag, LoadImageTexture replaces the rectangle with the whole texture, so
            // a zero width or height does not by itself select an empty part.
            if (w != 0 && h != 0) m_drawParams.flags |= stDrawParams::kFlagSourceRect;
        }
    }
    if (const PG50::TiXmlNode* mode = XmlFindNode(element, "texture_mode")) {
        int width = 0, height = 0;
        XmlGetInt(mode, "width", width);
        XmlGetInt(mode, "height", height);
        // The size may exceed the texture's. GetQuadOf uses this rectangle as the source, so a
        // width of 256 over a texture 64 wide repeats it four times.
        m_tiled = true;
        m_textureModeRect = PG50::TRect(0, 0, width, height);
    }
    if (const PG50::TiXmlNode* transform = XmlFindNode(element, "transform")) {
        cTransformation::LoadFromXml(transform);
    } else {
        PG50::TRect area;
        // A glint without a transform of its own is centred on its owner's area. The pos_x and
        // pos_y attributes count when there is no such area, and a transform element overrides
        // both.
        if (m_glint && m_owner && GetScriptHost().GetObjectArea(m_owner, area)) {
            m_position = RectCenter(area);
        } else {
            XmlGetFloat(element, "pos_x", m_position.x);
            XmlGetFloat(element, "pos_y", m_position.y);
        }
        // The position was written directly, so the cached matrix has to be marked stale or
        // GetWorldMatrix could return the old one.
        m_matrixValid = false;
    }
    if (const PG50::TiXmlNode* appear = XmlFindNode(element, "appear_mask")) {
        m_appearMask = std::make_unique<cAppearMaskEffect>();
        m_appearMask->Load(appear);
        m_appearMask->Spawn();
    }
    if (m_type == kGraphicsParticles) {
        if (const PG50::TiXmlNode* masks = XmlFindNode(element, "particles_mask")) {
            XmlGetString(masks, "mask_object", m_maskObject);
            XmlGetString(masks, "mask_graphics", m_maskGraphics);
            XmlGetString(masks, "target", m_particleTarget);
            XmlGetBool(masks, m_moveInto, "move_into");
        }
    }
    // Starts from the current colour, which stays in place when the element gives none.
    PG50::TColor colour = GetColor();
    if (XmlGetColor("color", element, colour)) SetColor(colour);
    m_drawParams.blendMode = XmlGetString(element, "blend", word) ? BlendFromWord(word) : PG50::kBlendNormal;
    if (m_type == kGraphicsText) LoadTextAttributes(element);
    if (const PG50::TiXmlNode* shadow = XmlFindNode(element, "shadow")) {
        // The element alone turns the shadow on, even with a zero offset.
        m_shadowOn = true;
        XmlGetFloat(shadow, "x", m_shadowOffset.x);
        XmlGetFloat(shadow, "y", m_shadowOffset.y);
        // The colour is looked up from the graphics element under the name "shadow", while the
        // offsets and the stroke flag come from the shadow element.
        XmlGetColor("shadow", element, m_shadowColor);
        XmlGetBool(shadow, m_stroke, "stroke");
    }
    m_boundsValid = false;
}

void cGraphics::ReadSourceForKind(const PG50::TiXmlNode* element) {
    switch (m_type) {
        case kGraphicsImage: {
            cAtlasRegistry* atlases = GetAtlasRegistry();
            std::string atlasSource;
            PG50::TRect rect;
            // A picture packed into an atlas swaps its path for the atlas's texture. The flag is
            // needed with the rectangle, or loading would widen it to the whole atlas.
            if (atlases && atlases->Find(m_source, atlasSource, rect)) {
                m_source = atlasSource;
                m_drawParams.sourceRect = rect;
                m_drawParams.flags |= stDrawParams::kFlagSourceRect;
            }
            break;
        }
        case kGraphicsVideo:
            if (m_maskGraphicsByAlpha) {
                m_source += "?dynamic";
            } else if (!m_alphaMask.empty()) {
                m_alphaMask = CompletePath(m_alphaMask);
                m_alphaMaskTexture = true;
                m_alphaMask += "?dynamic";
            }
            m_playbackTime = 0.0f;
            break;
        case kGraphicsAnimation: {
            LoadAnimationFile(m_source);
            int startFrame = 0;
            XmlGetInt(element, "start_frame", startFrame);
            // Turns the frame number into a time: frame 6 at 24 frames a second starts at 6 / 24 =
            // 0.25 seconds. Zero, a negative number or one past the last frame leaves the time at
            // 0, as LoadAnimationFile set it.
            if (startFrame > 0 && size_t(startFrame) < m_animation.frames.size()) {
                m_animation.time = m_animation.frameDuration * float(startFrame);
            }
            if (!m_animation.frames.empty()) m_drawParams.sourceRect = m_animation.frames.front().rect;
            break;
        }
        case kGraphicsParticles:
            // Particles play from the start; the play attribute is read for video alone.
            m_play = true;
            XmlGetFloat(element, "start_time", m_playbackTime);
            if (cParticlesManager* particles = GetAppParticlesManager()) particles->PreloadEffect(m_source);
            break;
        default:
            break;
    }
}

// Clears the old animation before parsing, so a file without the expected node leaves no frames,
// no textures and a frame duration of 0, not a mix of two animations. Textures are recorded as
// paths here and fetched in Load.
void cGraphics::LoadAnimationFile(const std::string& path) {
    stFrameAnimation& a = m_animation;
    a.time = 0.0f;
    a.length = 0.0f;
    a.frameDuration = 0.0f;
    a.playing = false;
    a.loop = false;
    a.reverse = 0;
    a.currentFrame = 0;
    a.nextFrame = -1;
    a.nextFraction = 0.0f;
    a.frames.clear();
    a.textures.clear();
    a.texturePaths.clear();
    m_drawParams.flags |= stDrawParams::kFlagSourceRect;

    cXmlDocument document(path);
    const PG50::TiXmlNode* node = XmlFindNode(document.GetDocument(), "root/animation");
    if (!node) {
        PG50::pfWriteDbg("Animation file %s has no root/animation", path.c_str());
        return;
    }
    std::vector<PG50::TiXmlNode*> children;
    XmlCollectChildren(&document, node, "texture", children);
    for (const PG50::TiXmlNode* texture : children) {
        std::string source;
        XmlGetString(texture, "source", source);
        // An empty path is stored too, because frames refer to textures by position in this list
        // and skipping one would shift the indices after it.
        a.texturePaths.push_back(CompletePath(source));
    }
    XmlCollectChildren(&document, node, "frame", children);
    for (const PG50::TiXmlNode* frame : children) {
        stAnimationFrame f;
        int x = 0, y = 0, w = 0, h = 0;
        XmlGetInt(frame, "x", x);
        XmlGetInt(frame, "y", y);
        XmlGetInt(frame, "w", w);
        XmlGetInt(frame, "h", h);
        f.rect = PG50::TRect(x, y, int32_t(int64_t(x) + w), int32_t(int64_t(y) + h));
        XmlGetFloat(frame, "x_offset", f.xOffset);
        XmlGetFloat(frame, "y_offset", f.yOffset);
        XmlGetInt(frame, "texture_id", f.textureIndex);
        a.frames.push_back(f);
    }
    float fps = 24.0f;
    XmlGetFloat(node, "fps", fps);
    // A rate of zero or less leaves the frame duration at 0, which avoids the division and makes
    // the length 0 as well.
    if (fps > 0.0f) a.frameDuration = 1.0f / fps;
    XmlGetBool(node, a.loop, "loop");
    XmlGetBool(node, a.playing, "auto_play");
    bool reverse = false;
    XmlGetBool(node, reverse, "reverse");
    a.reverse = reverse ? 1 : 0;
    // Twelve frames at 24 a second give a length of 0.5 seconds.
    a.length = a.frameDuration * float(a.frames.size());
}

// Each early return leaves the previous texture and rectangle in place, so a failed load does not
// clear a picture already shown.
void cGraphics::LoadImageTexture() {
    if (m_source.empty()) return;
    PG50::TTextureRef texture = PG50::TTexture::Get(m_source);
    if (!texture) return;
    // Textures load synchronously: LoadNow only confirms the state.
    texture->LoadNow();
    if (texture->GetState() != PG50::TAsset::kLoaded) return;
    // The reloader's record belongs to the old texture. It is dropped before the swap, and kept
    // when the same texture comes back.
    if (texture != m_texture) ForgetReloaderRecord();
    m_texture = texture;
    if (!(m_drawParams.flags & stDrawParams::kFlagSourceRect)) {
        m_drawParams.sourceRect = PG50::TRect(0, 0, int32_t(texture->GetWidth()), int32_t(texture->GetHeight()));
    }
    m_boundsValid = false;
}

// Does nothing once loaded, or when m_unloaded is set. A picture that fails still ends with
// m_loaded set, so another call does not retry it until Unload has run.
void cGraphics::Load() {
    if (m_loaded || m_unloaded) return;
    switch (m_type) {
        case kGraphicsImage:
            LoadImageTexture();
            break;
        case kGraphicsAnimation:
            m_animation.textures.clear();
            for (const std::string& path : m_animation.texturePaths) {
                PG50::TTextureRef texture;
                if (!path.empty()) texture = PG50::TTexture::Get(path);
                // A texture that fails becomes an empty slot instead of being left out, so frame
                // indices still match. DrawAnimationFrame checks for such a slot before it draws
                // the next frame.
                if (texture && !texture->LoadNow()) texture.reset();
                m_animation.textures.push_back(texture);
            }
            // Runs after the texture list is complete and passes no elapsed time, so the start
            // time chosen earlier is kept.
            AdvanceAnimation(0.0f);
            break;
        case kGraphicsParticles:
            LoadParticleEffect();
            break;
        case kGraphicsVideo:
            OpenVideo();
            break;
        default:
            // Text textures are made by their own code.
            break;
    }
    // The glints manager starts a plain glint when its turn comes.
    if (m_glint && !m_glintHo) Stop();
    m_loaded = true;
}

// Appends the picture paths that Load would fetch for this graphic. Nothing is cleared and
// duplicates are not removed, so one list can gather the files of many graphics.
void cGraphics::CollectPictures(std::vector<std::string>& files) const {
    if (m_loaded || m_unloaded) return;
    if (m_type == kGraphicsImage && !m_source.empty()) files.push_back(m_source);
    if (m_type == kGraphicsAnimation) {
        for (const std::string& path : m_animation.texturePaths)
            if (!path.empty()) files.push_back(path);
    }
}

void cGraphics::CollectPicturesFromXml(const PG50::TiXmlElement* element, std::vector<std::string>& files) {
    if (!element) return;
    // An element's substitution pairs hold for its subtree, as when its
    // object loads.
    XmlUserDataTable pairs = XmlReadUserData(element);
    // The scope lives until this call returns, so the pairs cover the recursion into the children
    // and are gone before the caller moves on to the next sibling.
    std::optional<cXmlUserDataScope> scope;
    if (!pairs.empty()) scope.emplace(std::move(pairs));
    for (const PG50::TiXmlElement* child = element->FirstChildElement(); child; child = child->NextSiblingElement()) {
        // The walk also goes into a graphics element after collecting it, so nested ones are found
        // at any depth.
        if (child->ValueStr() == "graphics") CollectPictureFromXml(child, files);
        CollectPicturesFromXml(child, files);
    }
}

// Repeats the type, path and atlas steps of LoadFromXml without creating a graphic, so a change to
// those steps has to be made here too. An animation adds nothing, because its textures are named
// in its own file.
void cGraphics::CollectPictureFromXml(const PG50::TiXmlElement* element, std::vector<std::string>& files) {
    std::string word, source;
    if (!element) return;
    const int32_t type = XmlGetString(element, "type", word) ? TypeFromWord(word) : kGraphicsImage;
    if (type != kGraphicsImage || !XmlGetString(element, "source", source) || source.empty()) return;
    // A picture packed into an atlas loads the atlas's texture.
    std::string path = CompletePath(source);
    std::string atlasSource;
    PG50::TRect rect;
    if (cAtlasRegistry* atlases = GetAtlasRegistry(); atlases && atlases->Find(path, atlasSource, rect))
        path = std::move(atlasSource);
    files.push_back(std::move(path));
}

// Handles text whose texture was made before Load. Unload returns early in that state and would
// leave the texture held; once loaded, the texture is left to Unload.
void cGraphics::DropTextRenderedAhead() {
    if (m_loaded || m_type != kGraphicsText || !m_texture) return;
    ForgetReloaderRecord();
    m_texture.reset();
}

// Releases what Load fetched but keeps the paths, frames and attributes. Since m_unloaded is not
// set here, a later Load can fetch the resources again without reading the XML.
void cGraphics::Unload() {
    if (!m_loaded) return;
    switch (m_type) {
        case kGraphicsImage:
        case kGraphicsText:
            ForgetReloaderRecord();
            m_texture.reset();
            break;
        case kGraphicsAnimation:
            m_texture.reset();
            // The frames and texture paths stay, and Load rebuilds this list from the paths.
            m_animation.textures.clear();
            break;
        case kGraphicsParticles:
            UnloadParticleEffect();
            break;
        case kGraphicsVideo:
            CloseVideo();
            break;
        default:
            break;
    }
    // A cover without its picture would hide the scene behind nothing.
    if (GetCover() == this) ClearCover();
    m_loaded = false;
}
