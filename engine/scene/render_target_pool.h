// cRenderTargetPool: the one process-wide pool of screen-size render textures
// into which scene objects are drawn.
//
// Objects are drawn into these textures in three ways:
// - every frame while an object with use_render_target fades (AcquireNow from
//   its update), so the fade applies to the finished picture of its subtree;
// - once when an object with a back_render_target graphic is shown or loaded
//   (Acquire): its whole tree is drawn from the root up to that object, and
//   the picture becomes that graphic's reduced, effect-processed background;
// - on demand as a snapshot (AcquireNow, RenderAll with the object,
//   GetTexture), kept until Release.
//
// The pool owns the textures and reuses free ones. A texture is in at most one
// of the three maps or in the free list. Textures are the game's screen size:
// the widescreen resolution while the application's widescreen flag is set,
// else the normal one.
//
// While the pool draws, graphics draw blend mode 0 as 6 (so the alpha of a
// render texture accumulates) and objects read the pool's flags and current
// object to decide how they draw.
#pragma once

#include <list>
#include <map>
#include <vector>

#include "pg50/texture.h"

class cObject;

class cRenderTargetPool {
public:
    cRenderTargetPool() = default;
    ~cRenderTargetPool();
    cRenderTargetPool(const cRenderTargetPool&) = delete;
    cRenderTargetPool& operator=(const cRenderTargetPool&) = delete;

    // Queues a one-time render of the object (callers acquire only objects
    // with a back_render_target graphic). Nothing when the object is already
    // in the every-frame or one-shot map, or when no texture can be made.
    void Acquire(cObject* object);
    // The same, for rendering every frame.
    void AcquireNow(cObject* object);
    // Draws the queued objects into their textures: the every-frame entries,
    // then the one-shot entries (each drawn from its root up to the object,
    // then "OnRenderToTextureEnd" on the root), then turns every rendered
    // one-shot picture into its object's back_render_target picture. Runs in
    // the update phase of every running frame with null (every entry), and
    // on demand with one object (only its entries).
    void RenderAll(cObject* onlyObject);

    // The object's kept texture; else its every-frame or one-shot entry moves
    // to the kept map (no longer rendered) and its texture is answered; null
    // when it has none.
    PG50::TTextureRef GetTexture(cObject* object);
    // Frees the object's kept texture and trims the free list.
    void Release(cObject* object);
    // Frees the object's every-frame texture and answers it (still owned by
    // the pool, drawable until the next render); null when it has none.
    PG50::TTextureRef ReleaseEveryFrame(cObject* object);
    // The same for the one-shot map.
    PG50::TTextureRef TakePending(cObject* object);
    // With two or more free textures, destroys all but the first.
    void TrimFreeTextures();
    // Makes one screen-size texture and puts it on the free list.
    void AddFreeTexture();
    // Releases every texture and forgets every entry (the end of shut-down).
    void Clear();
    // How far right every render is drawn into its texture: half the
    // difference between the widescreen and normal widths while the
    // widescreen flag is set, else 0. A picture is drawn back shifted left by
    // as much.
    float GetRenderShift() const;

    // --- State read by graphics and objects while they draw ---

    // True while the pool draws objects into its textures.
    bool IsRendering() const { return m_rendering; }
    // Set by RenderAll around its draws (and by tests).
    void SetRendering(bool rendering) { m_rendering = rendering; }
    // True while the one-shot entries are drawn.
    bool IsRenderingOneShot() const { return m_renderingOneShot; }
    void SetRenderingOneShot(bool on) { m_renderingOneShot = on; }
    // Set by an object's drawing once the picture of a one-shot render is
    // complete; nothing more is drawn into it.
    bool IsBackTargetDrawn() const { return m_backTargetDrawn; }
    void SetBackTargetDrawn(bool drawn) { m_backTargetDrawn = drawn; }
    // The object being rendered, null otherwise.
    cObject* GetCurrentObject() const { return m_currentObject; }
    void SetCurrentObject(cObject* object) { m_currentObject = object; }

    // --- Inspection, for tests ---

    size_t GetTextureCount() const { return m_textures.size(); }
    size_t GetFreeCount() const { return m_free.size(); }
    bool IsEveryFrame(cObject* object) const { return m_everyFrame.count(object) != 0; }
    bool IsPending(cObject* object) const { return m_oneShot.count(object) != 0; }
    bool IsKept(cObject* object) const { return m_kept.count(object) != 0; }
    // The free textures, first first.
    std::vector<PG50::TTextureRef> GetFreeTextures() const;

private:
    using Entry = std::list<PG50::TTextureRef>::iterator;
    using EntryMap = std::map<cObject*, Entry>;

    // Enters the object in the map with the first free texture or a new one.
    void AcquireInto(EntryMap& map, cObject* object);
    // A new screen-size texture appended to the list; false when none could
    // be made.
    bool CreateTexture(Entry& entry);
    // Moves the object's entry of the map to the back of the free list.
    PG50::TTextureRef FreeEntry(EntryMap& map, cObject* object);
    // Fills the texture with transparent black and draws the object into it
    // with `current` as the current object.
    void RenderInto(const PG50::TTextureRef& texture, cObject* drawn, cObject* current);

    bool m_rendering = false;
    bool m_renderingOneShot = false;
    bool m_backTargetDrawn = false;
    cObject* m_currentObject = nullptr;

    // Every texture the pool owns; the maps and the free list point into it
    // (list entries never move).
    std::list<PG50::TTextureRef> m_textures;
    EntryMap m_everyFrame;
    EntryMap m_oneShot;
    EntryMap m_kept;
    std::vector<Entry> m_free;
};

// The process-wide pool, built before the program starts.
cRenderTargetPool& GetRenderTargetPool();
