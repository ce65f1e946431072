/*
 * Builds a JSON object of named values in memory and turns it into a compressed byte record, and
 * back. The Put methods add members to the current object, or to the archive's own root when there
 * is none. Serialize then writes that object under the record's name and deflates it behind a
 * four-byte size. Deserialize checks the size, inflates, parses the text in place and makes the
 * member of that name current, which is where the Get methods look. Parsed values point into the
 * shared storage that holds the text, so an archive set on a nested object shares ownership of
 * that storage.
 */
#include "core/save_archive.h"

#include <fmt/format.h>
#include <rapidjson/writer.h>
#include <zlib.h>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "pg50/debug.h"

using rapidjson::SizeType;
using rapidjson::Value;
using Allocator = rapidjson::MemoryPoolAllocator<>;

namespace {

// B is trusted only this far: far above any real save, and never above what
// the compressed bytes could inflate to (zlib's best case is about 1032:1).
constexpr int64_t kMaxTextBound = 64LL * 1024 * 1024;
constexpr int64_t kMaxInflateRatio = 1040;
constexpr int64_t kInflateSlack = 64;
// Deeper nesting than any object tree; keeps later recursive walks (writing,
// copying) of a crafted save from exhausting the stack.
constexpr int kMaxDepth = 512;
// The JSON text buffer kept between saves, at most.
constexpr size_t kKeptTextBytes = 8u * 1024 * 1024;

// Writer output into a string.
struct stTextStream {
    using Ch = char;
    // Refers to the caller's string, which must outlive the stream.
    std::string& text;
    void Put(char c) { text.push_back(c); }
    void Flush() {}
};

// The most bytes deflate may need for n bytes of text: 5 for each started block of 16384, and 6
// for the zlib header and checksum. For n = 20000 that is two blocks, so 20000 + 10 + 6 = 20016.
int64_t TextBound(int64_t n) {
    return n + 5 * ((n + 16383) / 16384) + 6;
}

// Copies nothing, so the bytes must outlive the result. It serves lookups and "%.*s" messages; a
// name kept in a tree goes through CopyString.
rapidjson::GenericStringRef<char> Ref(std::string_view s) {
    return rapidjson::GenericStringRef<char>(s.data() ? s.data() : "", SizeType(s.size()));
}

// A string value owning a copy of the bytes (embedded zeros included).
Value CopyString(std::string_view s, Allocator& allocator) {
    return Value(s.data() ? s.data() : "", SizeType(s.size()), allocator);
}

// What a stored value is, for the debug output.
std::string Describe(const Value& v) {
    char text[64];
    if (v.IsNull()) return "null";
    if (v.IsBool()) return "a boolean";
    if (v.IsString()) return "a string";
    if (v.IsArray()) return "an array";
    if (v.IsObject()) return "an object";
    // The signed test comes first, so the unsigned branch gets only integers above the signed
    // 64-bit maximum.
    if (v.IsInt64()) {
        std::snprintf(text, sizeof(text), "the integer %lld", static_cast<long long>(v.GetInt64()));
    } else if (v.IsUint64()) {
        std::snprintf(text, sizeof(text), "the integer %llu", static_cast<unsigned long long>(v.GetUint64()));
    } else {
        std::snprintf(text, sizeof(text), "the fraction %.17g", v.GetDouble());
    }
    return text;
}

// Counts open brackets without parsing and stops at the first one beyond the limit: with a limit
// of 2, the third bracket of {"a":[{ answers false. Brackets inside strings do not count. The text
// must end with a zero byte.
bool NestingWithin(const char* text, int limit) {
    int depth = 0;
    bool inString = false;
    for (const char* p = text; *p; ++p) {
        const char c = *p;
        if (inString) {
            // An escaped quote must not end the string, so the character after a backslash is
            // skipped. Testing p[1] keeps the scan from stepping over the final zero.
            if (c == '\\' && p[1]) {
                ++p;
            } else if (c == '"') {
                inString = false;
            }
        } else if (c == '"') {
            inString = true;
        } else if (c == '{' || c == '[') {
            if (++depth > limit) return false;
        } else if (c == '}' || c == ']') {
            --depth;
        }
    }
    return true;
}

// rapidjson's full-precision reading normalises a zero significand when a
// fraction or an exponent moves it far (0e308, 0.0e-30, 24 zeros after the
// point), which is undefined. Such a number is 0 whatever its exponent: it is
// rewritten in place as [-]0.0, padded with spaces, before parsing. Numbers
// rapidjson would refuse (0e400, 0.e5) are left for it to refuse; strings are
// skipped.
void ZeroSignificandsToZero(char* text) {
    const auto digit = [](char c) { return c >= '0' && c <= '9'; };
    bool inString = false;
    for (char* p = text; *p; ++p) {
        if (inString) {
            if (*p == '\\' && p[1]) {
                ++p;
            } else if (*p == '"') {
                inString = false;
            }
            continue;
        }
        if (*p == '"') {
            inString = true;
            continue;
        }
        if (*p != '-' && !digit(*p)) continue;
        char* const start = p;
        char* q = p;
        if (*q == '-') ++q;
        // Only a lone 0 with a fraction or an exponent can be such a number.
        const bool zeroLed = q[0] == '0' && (q[1] == '.' || q[1] == 'e' || q[1] == 'E');
        bool rewrite = zeroLed;
        if (zeroLed) {
            ++q;
            int64_t fractionDigits = 0;
            if (*q == '.') {
                ++q;
                // Without a digit after the point this is not valid JSON, so it stays as written
                // for the parser to refuse.
                if (!digit(*q)) rewrite = false;
                for (; digit(*q); ++q, ++fractionDigits) {
                    if (*q != '0') rewrite = false;
                }
            }
            if (rewrite && (*q == 'e' || *q == 'E')) {
                ++q;
                const bool negative = *q == '-';
                if (*q == '+' || *q == '-') ++q;
                if (!digit(*q)) rewrite = false;
                int64_t exponent = 0;
                // The cap at 2^40 keeps a very long exponent from overflowing, and is still far
                // above the limit it is compared with.
                for (; digit(*q); ++q) exponent = std::min<int64_t>(exponent * 10 + (*q - '0'), int64_t(1) << 40);
                // rapidjson's own limit on a positive exponent.
                if (!negative && exponent > 308 + fractionDigits) rewrite = false;
            }
        }
        if (rewrite) {
            // The shortest numbers that get here, such as 0e0, have three characters after the
            // sign, so "0.0" always fits. "-0.0e-30" becomes "-0.0" and four spaces, which JSON
            // allows after a value.
            char* w = start;
            if (*w == '-') ++w;
            std::memcpy(w, "0.0", 3);
            for (w += 3; w < q; ++w) *w = ' ';
        }
        // Whatever else runs on is rapidjson's to refuse.
        while (*q == '-' || *q == '+' || *q == '.' || *q == 'e' || *q == 'E' || digit(*q)) ++q;
        // The loop's own increment then lands on the first character after the number.
        p = q - 1;
    }
}

}  // namespace

// A tree together with the memory its values point into. Archives hold it through shared pointers,
// so one that is set on a nested object keeps the tree alive after the archive that parsed it has
// moved on.
struct cSaveArchive::stStorage {
    // Owns the allocator of every value below, and the parsed record.
    rapidjson::Document document;
    // Takes what the Put methods write when no object is current. Parsed records go into document
    // instead, so reading a record does not mix its members with these.
    Value root{rapidjson::kObjectType};
    // What a missing record reads as.
    Value null;
    // Inflated text; parsed strings point into it.
    std::unique_ptr<char[]> text;
};

cSaveArchive::cSaveArchive() : m_storage(std::make_shared<stStorage>()) {}

cSaveArchive::~cSaveArchive() = default;

// ---- writing ----

rapidjson::Value& cSaveArchive::WriteTarget(Allocator*& allocator) {
    // The allocator has to come from the storage that holds the target, since memory from another
    // storage could be freed while the target still points to it. A current value that is not an
    // object, such as the null of a missing record, sends writes to the root.
    if (m_current && m_current->IsObject() && m_currentOwner) {
        allocator = &m_currentOwner->document.GetAllocator();
        return *m_current;
    }
    allocator = &m_storage->document.GetAllocator();
    return m_storage->root;
}

// Moves the value into the target, leaving the caller's value null. Keys are not compared with
// those already there: a second value under the same key is appended, and lookups find the first.
void cSaveArchive::Add(std::string_view key, Value& value) {
    Allocator* allocator = nullptr;
    Value& target = WriteTarget(allocator);
    Value name = CopyString(key, *allocator);
    target.AddMember(name, value, *allocator);
}

void cSaveArchive::PutBool(std::string_view key, bool value) {
    Value v(value);
    Add(key, v);
}

void cSaveArchive::PutInt(std::string_view key, int32_t value) {
    Value v(value);
    Add(key, v);
}

void cSaveArchive::PutUInt(std::string_view key, uint32_t value) {
    Value v(value);
    Add(key, v);
}

void cSaveArchive::PutFloat(std::string_view key, float value) {
    // JSON has no infinity or NaN, and the writer would refuse the whole record over one such
    // value.
    if (!std::isfinite(value)) {
        PG50::pfWriteDbg("cSaveArchive: \"%.*s\" is not a finite number; stored as 0", int(key.size()), Ref(key).s);
        value = 0.0f;
    }
    // Stored as a double so that the text keeps a fraction: 3 is written as 3.0 and passes the
    // IsDouble test in GetFloat, which an integer would not.
    Value v(static_cast<double>(value));
    Add(key, v);
}

void cSaveArchive::PutString(std::string_view key, std::string_view value) {
    Allocator* allocator = nullptr;
    // Called only for the allocator; Add finds the same target again.
    WriteTarget(allocator);
    Value v = CopyString(value, *allocator);
    Add(key, v);
}

void cSaveArchive::PutObject(std::string_view key, const rapidjson::Value& value) {
    Allocator* allocator = nullptr;
    WriteTarget(allocator);
    Value copy(value, *allocator);  // deep copy: the source usually dies right after
    Add(key, copy);
}

rapidjson::Value* cSaveArchive::PutNewObject(std::string_view key) {
    Allocator* allocator = nullptr;
    Value& target = WriteTarget(allocator);
    Value object(rapidjson::kObjectType);
    Add(key, object);
    // AddMember appends, so the new object is the last member. The pointer leads into the target's
    // member array, which may move when another member is added to the same target, so fill the
    // object before adding its siblings.
    return &(target.MemberEnd() - 1)->value;
}

// ---- reading ----

const rapidjson::Value* cSaveArchive::ReadMember(std::string_view key) const {
    // With no current object every lookup misses, so the Get methods simply answer false.
    if (!m_current || !m_current->IsObject()) return nullptr;
    const Value name(Ref(key));
    auto it = m_current->FindMember(name);
    return it == m_current->MemberEnd() ? nullptr : &it->value;
}

void cSaveArchive::ReportUnusable(std::string_view key, const Value& value, const char* wanted) const {
    // The path already ends in a slash, so a key "hp" inside "units" is reported as "units/hp".
    PG50::pfWriteDbg("cSaveArchive: record \"%s\": \"%s%.*s\" holds %s where %s belongs; it is not used",
                     m_record.c_str(), m_path.c_str(), int(key.size()), Ref(key).s, Describe(value).c_str(), wanted);
}

// The pattern of all the typed Get methods: a missing key answers false silently, a value of the
// wrong type answers false with a debug line, and in both cases the caller's variable keeps what
// it held, so it can be preset with a default.
bool cSaveArchive::GetBool(std::string_view key, bool& value) const {
    const Value* v = ReadMember(key);
    if (!v) return false;
    if (!v->IsBool()) {
        ReportUnusable(key, *v, "a boolean");
        return false;
    }
    value = v->GetBool();
    return true;
}

bool cSaveArchive::GetInt(std::string_view key, int32_t& value) const {
    const Value* v = ReadMember(key);
    if (!v) return false;
    // The test covers range as well as type: 3000000000 is refused here but accepted by GetUInt,
    // -1 the other way round, and 1.0 by neither.
    if (!v->IsInt()) {
        ReportUnusable(key, *v, "a 32-bit integer");
        return false;
    }
    value = v->GetInt();
    return true;
}

bool cSaveArchive::GetUInt(std::string_view key, uint32_t& value) const {
    const Value* v = ReadMember(key);
    if (!v) return false;
    if (!v->IsUint()) {
        ReportUnusable(key, *v, "an unsigned 32-bit integer");
        return false;
    }
    value = v->GetUint();
    return true;
}

bool cSaveArchive::GetFloat(std::string_view key, float& value) const {
    const Value* v = ReadMember(key);
    if (!v) return false;
    // Beyond FLT_MAX it would not convert to a float.
    if (!v->IsDouble() || !(std::fabs(v->GetDouble()) <= double(FLT_MAX))) {
        ReportUnusable(key, *v, "a float");
        return false;
    }
    value = float(v->GetDouble());
    return true;
}

bool cSaveArchive::GetString(std::string_view key, std::string& value) const {
    const Value* v = ReadMember(key);
    if (!v) return false;
    if (!v->IsString()) {
        ReportUnusable(key, *v, "a string");
        return false;
    }
    // The explicit length keeps zero bytes inside the string.
    value.assign(v->GetString(), v->GetStringLength());
    return true;
}

// Despite the name, the value may be of any type; null means the key is missing. The pointer is
// meant for SetCurrentObject, which takes hold of the storage behind it.
rapidjson::Value* cSaveArchive::FindObject(std::string_view key) {
    return const_cast<Value*>(ReadMember(key));
}

void cSaveArchive::SetCurrentObject(const cSaveArchive& owner, rapidjson::Value* value) {
    // Values FindObject hands out live where the owner reads; anything else
    // lives in the owner's own storage.
    std::shared_ptr<stStorage> keep = owner.m_current && owner.m_currentOwner ? owner.m_currentOwner : owner.m_storage;
    // The owner's storage was picked before this line, so an archive may pass itself as owner and
    // step into its own nested object.
    m_current = value;
    m_currentOwner = value ? std::move(keep) : nullptr;
    m_record = owner.m_record;
    m_path = owner.m_path;
}

// Steps into an object nested in the owner's current one. On success the path grows, from "map/"
// to "map/units/" for the key "units". On failure this archive has no current object, so later
// reads find nothing and writes go to its own root.
bool cSaveArchive::ReadNested(const cSaveArchive& owner, std::string_view key) {
    Value* value = const_cast<Value*>(owner.ReadMember(key));
    if (value && !value->IsObject()) {
        owner.ReportUnusable(key, *value, "an object");
        value = nullptr;
    }
    SetCurrentObject(owner, value);
    if (value) m_path.append(key).append("/");
    return value != nullptr;
}

bool cSaveArchive::HasCurrentObject() const {
    // Tests only the pointer. After a record without a member of its name was parsed this is true,
    // although the current value is null and holds no members.
    return m_current != nullptr;
}

int cSaveArchive::GetMemberCount() const {
    if (!m_current || !m_current->IsObject()) return 0;
    return int(std::min<SizeType>(m_current->MemberCount(), SizeType(INT_MAX)));
}

// Gives the member's key, not its value; GetValueAt with the same index gives the value. An index
// out of range yields an empty string.
std::string cSaveArchive::GetStringAt(int index) const {
    if (index < 0 || index >= GetMemberCount()) return std::string();
    const Value& name = (m_current->MemberBegin() + index)->name;
    return std::string(name.GetString(), name.GetStringLength());
}

const rapidjson::Value* cSaveArchive::GetValueAt(int index) const {
    if (index < 0 || index >= GetMemberCount()) return nullptr;
    return &(m_current->MemberBegin() + index)->value;
}

const rapidjson::Value& cSaveArchive::GetRootObject() const {
    // The tree built by writing, not the parsed record.
    return m_storage->root;
}

// ---- stored form ----

bool cSaveArchive::Serialize(std::string_view recordName, const uint8_t*& data, size_t& size) {
    // The text goes into storage kept from the thread's last save, which
    // saves of about the same size fill without growing it again.
    thread_local std::string t_text;
    // The text is packed only when it was written completely.
    const bool packed = WriteText(recordName, t_text) && PackText(recordName, t_text, m_output);
    // An unusually large save does not hold its memory for good.
    if (t_text.capacity() > kKeptTextBytes) std::string().swap(t_text);
    if (!packed) {
        m_output = {};
        return false;
    }
    // The bytes stay in this archive's own buffer, so the pointer holds only until the next
    // Serialize or Deserialize replaces it.
    data = m_output.data();
    size = m_output.size();
    return true;
}

bool cSaveArchive::WriteText(std::string_view recordName, std::string& jsonText, std::string* problem) const {
    // An archive set on a nested object writes just that object; otherwise the root is written.
    const Value& record = m_current && m_current->IsObject() ? *m_current : m_storage->root;
    jsonText.clear();
    stTextStream text{jsonText};
    rapidjson::Writer<stTextStream> writer(text);
    // The record's name becomes the single outer key, as in {"hero":{"level":3}}, and ParseOwnText
    // looks for that key again. A value the writer refuses, such as a non-finite number, stops the
    // chain.
    const bool written = writer.StartObject() && writer.Key(Ref(recordName).s, SizeType(recordName.size()), true) &&
                         record.Accept(writer) && writer.EndObject();
    // A text too large to store is refused by PackText, which always follows.
    if (written) return true;
    return Refuse(fmt::format("cSaveArchive: record \"{}\" holds a value JSON cannot store", recordName), problem);
}

// The current pointer stays valid because the tree it points into is on the heap and changes hands
// along with its shared pointer.
void cSaveArchive::Swap(cSaveArchive& other) noexcept {
    std::swap(m_storage, other.m_storage);
    std::swap(m_currentOwner, other.m_currentOwner);
    std::swap(m_current, other.m_current);
    std::swap(m_record, other.m_record);
    std::swap(m_path, other.m_path);
    std::swap(m_output, other.m_output);
}

// Always answers false, so a failing method can return it directly. With a problem string the
// message goes there and nothing reaches the debug output.
bool cSaveArchive::Refuse(std::string said, std::string* problem) {
    if (problem)
        *problem = std::move(said);
    else
        PG50::pfWriteDbg("%s", said.c_str());
    return false;
}

bool cSaveArchive::PackText(std::string_view recordName, std::string_view jsonText, std::vector<uint8_t>& output,
                            std::string* problem) {
    // The stored form is the worst-case size in four bytes, lowest first, followed by the zlib
    // stream. The same upper limit applies when reading, so a larger text is refused here already.
    const int64_t n = int64_t(jsonText.size());
    const int64_t bound = TextBound(n);
    output.clear();
    if (bound > kMaxTextBound)
        return Refuse(fmt::format("cSaveArchive: record \"{}\" is too large to store ({} bytes)", recordName, n),
                      problem);
    output.resize(size_t(bound) + 4);
    const uint32_t b = uint32_t(bound);
    // A bound of 300, which is 0x12C, is stored as 2C 01 00 00.
    for (int i = 0; i < 4; ++i) output[size_t(i)] = uint8_t((b >> (8 * i)) & 0xFF);
    const int compressed = CompressBuffer(output.data() + 4, size_t(bound), jsonText.data(), size_t(n));
    if (compressed < 0) {
        output.clear();
        return Refuse(fmt::format("cSaveArchive: record \"{}\" could not be compressed", recordName), problem);
    }
    // The buffer was sized for the worst case; this cuts it to the bytes really produced.
    output.resize(size_t(compressed) + 4);
    return true;
}

// Starts a new storage rather than clearing the old one, which other archives may still be reading
// from. Members written to the root are carried over, while the earlier parsed record is left
// behind.
void cSaveArchive::ReplaceStorage() {
    auto fresh = std::make_shared<stStorage>();
    if (m_storage->root.MemberCount() > 0) fresh->root.CopyFrom(m_storage->root, fresh->document.GetAllocator());
    m_storage = std::move(fresh);
}

bool cSaveArchive::Deserialize(const void* data, size_t size, std::string_view recordName) {
    // Freed on return: the input may be this archive's own Serialize output.
    const std::vector<uint8_t> previous = std::move(m_output);
    m_output = {};
    // Dropped before any check, so a failed read cannot leave the previous record readable.
    m_current = nullptr;
    m_currentOwner.reset();
    // Four bytes are only the size, with no stream behind them.
    if (!data || size <= 4) return false;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Built byte by byte, so neither alignment nor the machine's byte order matters. A set top bit
    // makes the number negative, which the next test refuses.
    const int32_t b =
        int32_t(uint32_t(bytes[0]) | uint32_t(bytes[1]) << 8 | uint32_t(bytes[2]) << 16 | uint32_t(bytes[3]) << 24);
    const int64_t compressed = int64_t(size - 4);
    // Checked before anything is allocated, so a damaged size cannot demand a huge buffer. With 10
    // compressed bytes, at most 10 * 1040 + 64 = 10464 is accepted.
    if (b <= 0 || b > kMaxTextBound || b > compressed * kMaxInflateRatio + kInflateSlack) {
        PG50::pfWriteDbg("cSaveArchive: record \"%.*s\" announces an impossible size %d", int(recordName.size()),
                         Ref(recordName).s, b);
        return false;
    }
    ReplaceStorage();
    // One spare byte: the text ends where inflate stopped, even if that is B.
    m_storage->text = std::make_unique_for_overwrite<char[]>(size_t(b) + 1);
    // The size read above is an upper bound, so n is usually smaller; the text ends at n.
    const int n = UncompressBuffer(m_storage->text.get(), size_t(b), bytes + 4, size - 4);
    if (n < 0) {
        m_storage->text.reset();
        PG50::pfWriteDbg("cSaveArchive: record \"%.*s\" does not inflate", int(recordName.size()), Ref(recordName).s);
        return false;
    }
    m_storage->text[size_t(n)] = '\0';
    return ParseOwnText(recordName);
}

// Reads a record from plain JSON text instead of the stored form. The text is copied because
// parsing in place changes the buffer and leaves values pointing into it.
bool cSaveArchive::ParseText(std::string_view recordName, std::string_view text) {
    m_current = nullptr;
    m_currentOwner.reset();
    ReplaceStorage();
    m_storage->text = std::make_unique_for_overwrite<char[]>(text.size() + 1);
    if (!text.empty()) std::memcpy(m_storage->text.get(), text.data(), text.size());
    m_storage->text[text.size()] = '\0';
    return ParseOwnText(recordName);
}

bool cSaveArchive::ParseOwnText(std::string_view recordName) {
    char* text = m_storage->text.get();
    rapidjson::Document& document = m_storage->document;
    // Has to come before parsing, so that no tree deeper than the limit is ever built.
    if (!NestingWithin(text, kMaxDepth)) {
        PG50::pfWriteDbg("cSaveArchive: record \"%.*s\" nests too deeply", int(recordName.size()), Ref(recordName).s);
        return false;
    }
    // Full precision: the writer's shortest form of a double reads back as
    // exactly that double only so (FLT_MAX, an endless timer, would otherwise
    // come back a little larger and no float at all).
    ZeroSignificandsToZero(text);
    // Strings are decoded inside the text buffer and the values refer to it, so the text must live
    // as long as the document. The iterative parser does not use the call stack for nesting.
    document.ParseInsitu<rapidjson::kParseIterativeFlag | rapidjson::kParseFullPrecisionFlag>(text);
    if (document.HasParseError()) {
        PG50::pfWriteDbg("cSaveArchive: record \"%.*s\" is not readable JSON (offset %u)", int(recordName.size()),
                         Ref(recordName).s, unsigned(document.GetErrorOffset()));
        document.SetObject();
        return false;
    }
    if (!document.IsObject()) {
        PG50::pfWriteDbg("cSaveArchive: record \"%.*s\" is JSON but not an archive", int(recordName.size()),
                         Ref(recordName).s);
        document.SetObject();
        return false;
    }
    auto it = document.FindMember(Value(Ref(recordName)));
    // A missing member selects the null value rather than a null pointer, so reads find nothing
    // and the method still answers true. Only the debug line below tells the two cases apart.
    m_current = it == document.MemberEnd() ? &m_storage->null : &it->value;
    m_currentOwner = m_storage;
    m_record.assign(recordName);
    m_path.clear();
    if (it == document.MemberEnd()) {
        PG50::pfWriteDbg("cSaveArchive: record \"%s\" holds no member of its name; nothing in it is used",
                         m_record.c_str());
    } else if (!m_current->IsObject()) {
        PG50::pfWriteDbg("cSaveArchive: record \"%s\" holds %s, not an object; nothing in it is used", m_record.c_str(),
                         Describe(*m_current).c_str());
    }
    return true;
}

// ---- zlib ----

int CompressBuffer(void* destination, size_t capacity, const void* source, size_t sourceSize) {
    // Answers the number of bytes produced, or -1. An empty source may be null, but a source too
    // long for zlib's 32-bit counter is refused.
    if (!destination || (!source && sourceSize > 0) || sourceSize > UINT_MAX) return -1;
    z_stream stream;
    // Zeroed allocator fields make zlib use its own default memory functions.
    std::memset(&stream, 0, sizeof(stream));
    if (deflateInit(&stream, Z_DEFAULT_COMPRESSION) != Z_OK) return -1;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = uInt(sourceSize);
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = uInt(std::min<size_t>(capacity, UINT_MAX));
    const int result = deflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    deflateEnd(&stream);
    // Everything is done in one call, so any result but the end of the stream means the output did
    // not fit or deflate failed. The size must also fit the int returned.
    if (result != Z_STREAM_END || produced > uLong(INT_MAX)) return -1;
    return int(produced);
}

int UncompressBuffer(void* destination, size_t capacity, const void* source, size_t sourceSize) {
    if (!destination || !source || sourceSize > UINT_MAX) return -1;
    z_stream stream;
    std::memset(&stream, 0, sizeof(stream));
    if (inflateInit(&stream) != Z_OK) return -1;
    stream.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    stream.avail_in = uInt(sourceSize);
    stream.next_out = static_cast<Bytef*>(destination);
    stream.avail_out = uInt(std::min<size_t>(capacity, UINT_MAX));
    const int result = inflate(&stream, Z_FINISH);
    const uLong produced = stream.total_out;
    inflateEnd(&stream);
    // The end of the stream is reached only when the data is complete, its checksum matches and
    // the output fits the capacity. A truncated record therefore gives -1, never a partial text.
    if (result != Z_STREAM_END || produced > uLong(INT_MAX)) return -1;
    return int(produced);
}
