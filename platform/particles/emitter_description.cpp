/*
 * Turns the XML text of a particle effect into a list of emitter descriptions whose numbers are
 * finite and bounded, so the simulation can use them without checking again. ReadEffectFile parses
 * the text and has ReadEmitter build one description per emitter element, with attributes going
 * through small readers that fall back or clamp. Size and colour keys are gathered, sorted and
 * resampled into fixed tables, so drawing needs no key search. HoldToPixelBudget is a separate
 * step over a finished list: it scales the live caps down when the emitters together could cover
 * too many pixels.
 */
#include "particles/emitter_description.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "pg50/xml.h"

namespace PyroParticles {

namespace {

// An attribute as a finite float held to [low, high]; the default when it is
// missing, not a number or not finite.
float ReadFloat(const TiXmlElement* e, const char* name, float fallback, float low, float high) {
    double value = 0.0;
    if (e->QueryDoubleAttribute(name, &value) != TIXML_SUCCESS || !std::isfinite(value)) return fallback;
    // Clamped while still a double, so a huge value such as 1e300 reaches the bound before it is
    // narrowed to float.
    return float(std::clamp(value, double(low), double(high)));
}

// Goes through float, which is exact for whole numbers up to 2^24, far above kMaxLiveCap. A
// fraction is cut off: "2.9" reads as 2.
int32_t ReadCount(const TiXmlElement* e, const char* name, int32_t fallback, int32_t high) {
    return int32_t(ReadFloat(e, name, float(fallback), 0.0f, float(high)));
}

// The words are matched exactly, so "True" or "yes" gives the fallback rather than an error.
bool ReadBool(const TiXmlElement* e, const char* name, bool fallback) {
    const char* text = e->Attribute(name);
    if (!text) return fallback;
    if (!std::strcmp(text, "true") || !std::strcmp(text, "1")) return true;
    if (!std::strcmp(text, "false") || !std::strcmp(text, "0")) return false;
    return fallback;
}

std::string ReadText(const TiXmlElement* e, const char* name) {
    const char* text = e->Attribute(name);
    return text ? text : "";
}

// A missing or unknown word falls through to a point, which needs no extents.
ESpawnShape ShapeFromWord(const std::string& word) {
    if (word == "circle") return ESpawnShape::kCircle;
    if (word == "rect") return ESpawnShape::kRect;
    if (word == "line") return ESpawnShape::kLine;
    return ESpawnShape::kPoint;
}

// Keys of one track: (life fraction, values), sorted by fraction (stable, so
// two keys at one fraction keep their file order) and sampled.
template <size_t N>
struct stKey {
    float at;
    std::array<float, N> value;
};

template <size_t N, class Sample>
void SampleTrack(std::vector<stKey<N>>& keys, const std::array<float, N>& fallback, Sample store) {
    std::stable_sort(keys.begin(), keys.end(), [](const stKey<N>& a, const stKey<N>& b) { return a.at < b.at; });
    for (int i = 0; i < kTrackSamples; ++i) {
        // Dividing by kTrackSamples - 1 puts the first sample at exactly 0 and the last at exactly
        // 1.
        const float f = float(i) / float(kTrackSamples - 1);
        std::array<float, N> v = fallback;
        if (!keys.empty()) {
            if (f <= keys.front().at) {
                v = keys.front().value;
            } else if (f >= keys.back().at) {
                v = keys.back().value;
            } else {
                // Here f lies strictly between the first and last key, so the search stops inside
                // the list with keys[k - 1].at < f <= keys[k].at. Two keys at one fraction make a
                // jump: with 10 at 0, 20 and 40 at 0.5, and 40 at 1, sample 31 (f = 0.492) gives
                // about 19.8 and sample 32 (f = 0.508) gives 40.
                size_t k = 1;
                while (k < keys.size() && keys[k].at < f) ++k;
                const stKey<N>& a = keys[k - 1];
                const stKey<N>& b = keys[k];
                const float span = b.at - a.at;
                const float t = span > 0.0f ? (f - a.at) / span : 1.0f;
                for (size_t c = 0; c < N; ++c) v[c] = a.value[c] + (b.value[c] - a.value[c]) * t;
            }
        }
        store(i, v);
    }
}

// Children other than size and color are skipped, and so are keys beyond kMaxKeysPerTrack; neither
// fails the file. Keys may stand in any order, as SampleTrack sorts them.
void ReadTracks(const TiXmlElement* e, CEmitterDescription& d) {
    std::vector<stKey<1>> sizes;
    std::vector<stKey<4>> colors;
    for (const TiXmlElement* k = e->FirstChildElement(); k; k = k->NextSiblingElement()) {
        const std::string kind = k->ValueStr();
        const float at = ReadFloat(k, "at", 0.0f, 0.0f, 1.0f);
        if (kind == "size" && sizes.size() < size_t(kMaxKeysPerTrack)) {
            sizes.push_back({at, {ReadFloat(k, "value", 16.0f, 0.0f, kMaxSize)}});
        } else if (kind == "color" && colors.size() < size_t(kMaxKeysPerTrack)) {
            colors.push_back({at,
                              {ReadFloat(k, "r", 255.0f, 0.0f, 255.0f) / 255.0f, ReadFloat(k, "g", 255.0f, 0.0f, 255.0f) / 255.0f,
                               ReadFloat(k, "b", 255.0f, 0.0f, 255.0f) / 255.0f, ReadFloat(k, "a", 255.0f, 0.0f, 255.0f) / 255.0f}});
        }
    }
    // A track without keys becomes constant: 16 pixels for the size, opaque white for the colour.
    SampleTrack<1>(sizes, {16.0f}, [&d](int i, const std::array<float, 1>& v) { d.size[size_t(i)] = v[0]; });
    SampleTrack<4>(colors, {1.0f, 1.0f, 1.0f, 1.0f}, [&d](int i, const std::array<float, 4>& v) { d.color[size_t(i)] = v; });
}

// The description's own member values serve as most fallbacks, so changing a default in the struct
// changes what files that omit the attribute get.
std::shared_ptr<CEmitterDescription> ReadEmitter(const TiXmlElement* e, const std::string& folder, int index) {
    auto d = std::make_shared<CEmitterDescription>();
    d->index = index;
    d->name = ReadText(e, "name");
    const std::string picture = ReadText(e, "picture");
    // The folder is put in front of a real name alone; an empty picture must stay empty to select
    // the soft dot.
    if (!picture.empty()) d->picture = folder + picture;
    const std::string blend = ReadText(e, "blend");
    d->additive = blend == "additive" || blend == "add";
    d->rate = ReadFloat(e, "rate", d->rate, 0.0f, kMaxRate);
    d->liveCap = ReadCount(e, "max_particles", d->liveCap, kMaxLiveCap);
    // Needs liveCap read first: a burst of 500 with max_particles 200 becomes 200.
    d->burst = std::min(ReadCount(e, "burst", d->burst, kMaxLiveCap), d->liveCap);
    d->duration = ReadFloat(e, "duration", d->duration, -kMaxDuration, kMaxDuration);
    d->loop = ReadBool(e, "loop", d->loop);
    d->life = ReadFloat(e, "life", d->life, kMinLife, kMaxLife);
    d->lifeSpread = ReadFloat(e, "life_spread", d->lifeSpread, 0.0f, kMaxLife);
    d->speed = ReadFloat(e, "speed", d->speed, -kMaxSpeed, kMaxSpeed);
    d->speedSpread = ReadFloat(e, "speed_spread", d->speedSpread, 0.0f, kMaxSpeed);
    d->direction = ReadFloat(e, "direction", d->direction, -36000.0f, 36000.0f);
    d->spread = ReadFloat(e, "spread", d->spread, 0.0f, 180.0f);
    d->shape = ShapeFromWord(ReadText(e, "shape"));
    // A circle keeps its radius in width and leaves height at its default of 0.
    if (d->shape == ESpawnShape::kCircle) {
        d->width = ReadFloat(e, "radius", 0.0f, 0.0f, kMaxExtent);
    } else {
        d->width = ReadFloat(e, "width", 0.0f, 0.0f, kMaxExtent);
        d->height = ReadFloat(e, "height", 0.0f, 0.0f, kMaxExtent);
    }
    d->gravityX = ReadFloat(e, "gravity_x", 0.0f, -kMaxSpeed, kMaxSpeed);
    d->gravityY = ReadFloat(e, "gravity_y", 0.0f, -kMaxSpeed, kMaxSpeed);
    d->airFactor = ReadFloat(e, "air", d->airFactor, -100.0f, 100.0f);
    d->spin = ReadFloat(e, "spin", 0.0f, -kMaxSpeed, kMaxSpeed);
    d->spinSpread = ReadFloat(e, "spin_spread", 0.0f, 0.0f, kMaxSpeed);
    ReadTracks(e, *d);
    return d;
}

}  // namespace

uint64_t EffectPixels(const std::vector<std::shared_ptr<CEmitterDescription>>& emitters) {
    uint64_t pixels = 0;
    for (const auto& e : emitters) {
        const float largest = *std::max_element(e->size.begin(), e->size.end());
        // Sizes between samples are interpolated, so the largest sample bounds them all. The sum
        // fits 64 bits: 64 emitters of 50,000 particles at 4096 pixels come to about 5.4e13.
        pixels += uint64_t(e->liveCap) * uint64_t(std::ceil(double(largest) * double(largest)));
    }
    return pixels;
}

uint64_t HoldToPixelBudget(std::vector<std::shared_ptr<CEmitterDescription>>& emitters) {
    const uint64_t asked = EffectPixels(emitters);
    if (asked <= kMaxEffectPixels) return asked;
    const double share = double(kMaxEffectPixels) / double(asked);
    for (const auto& e : emitters) {
        // For example, 50,000 particles of 16 pixels ask for 12,800,000 pixels against a budget of
        // 5,242,880; the share is 0.4096 and the cap drops to about 20,480. Rounding down can take
        // a very small cap to 0, and that emitter then emits nothing.
        e->liveCap = int32_t(std::floor(double(e->liveCap) * share));
        e->burst = std::min(e->burst, e->liveCap);
    }
    return asked;
}

bool ReadEffectFile(const std::string& text, const std::string& name, const std::string& folder,
                    std::vector<std::shared_ptr<CEmitterDescription>>& emitters, std::string& error) {
    TiXmlDocument document;
    const PG50::TXmlParse parsed = PG50::ParseXml(document, text, name);
    if (parsed == PG50::TXmlParse::kTooDeep) {
        error = "nested too deep";
        return false;
    }
    if (parsed != PG50::TXmlParse::kParsed) {
        error = std::string("not XML (") + document.ErrorDesc() + ")";
        return false;
    }
    const TiXmlElement* root = document.RootElement();
    if (!root || root->ValueStr() != "particles") {
        error = "its root is not <particles>";
        return false;
    }
    // Gathered apart from the caller's list, which stays as it was when a later check fails.
    std::vector<std::shared_ptr<CEmitterDescription>> read;
    for (const TiXmlElement* e = root->FirstChildElement("emitter"); e; e = e->NextSiblingElement("emitter")) {
        // Reached when one more emitter follows a full list: the whole file is refused rather than
        // cut short.
        if (int(read.size()) == kMaxEmittersPerFile) {
            error = "more than " + std::to_string(kMaxEmittersPerFile) + " emitters";
            return false;
        }
        read.push_back(ReadEmitter(e, folder, int(read.size())));
    }
    if (read.empty()) {
        error = "it has no <emitter>";
        return false;
    }
    emitters.swap(read);
    return true;
}

}  // namespace PyroParticles
