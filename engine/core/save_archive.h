// cSaveArchive: the engine's one save format.
//
// An archive is a JSON object of named, typed members. Stored, it is the
// compact JSON text {"<record>":{...members...}} compressed with zlib behind a
// little-endian int32 B = n + 5 * ceil(n / 16384) + 6 (n the text's length),
// which any zlib and JSON reader can take apart.
//
// Puts go to the current object when there is one, else to the root object,
// and never replace a member: a key written twice is stored twice and reads
// find the first. Gets answer true and write the target only when the member
// exists with the asked type; otherwise the target keeps its value. A member
// that exists with another type (or a nested record that is no object) is
// damage a loader cannot see from the answer alone, so the archive says it on
// the debug output, naming the record and the member.
//
// Every archive owns its document, so archives can be written and read in any
// order. A child archive reading a nested record of another archive
// (SetCurrentObject) keeps that archive's data alive for as long as it reads.
#pragma once

#include <rapidjson/document.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class cSaveArchive {
public:
    cSaveArchive();
    ~cSaveArchive();
    cSaveArchive(const cSaveArchive&) = delete;
    cSaveArchive& operator=(const cSaveArchive&) = delete;

    void PutBool(std::string_view key, bool value);
    void PutInt(std::string_view key, int32_t value);
    void PutUInt(std::string_view key, uint32_t value);
    // Stored as a JSON double. JSON has no NaN or infinity: those store 0.
    void PutFloat(std::string_view key, float value);
    void PutString(std::string_view key, std::string_view value);
    // Adds a copy of a prepared value under the key, normally another
    // archive's root object; the source may be destroyed afterwards.
    void PutObject(std::string_view key, const rapidjson::Value& value);
    // Adds an empty object under the key and answers it, for a child archive
    // to fill in place (SetCurrentObject) without the copy PutObject makes.
    // The answer stays valid until the next Put into this archive's target.
    rapidjson::Value* PutNewObject(std::string_view key);

    bool GetBool(std::string_view key, bool& value) const;
    // A number that fits a signed 32-bit integer.
    bool GetInt(std::string_view key, int32_t& value) const;
    // A number that fits an unsigned 32-bit integer.
    bool GetUInt(std::string_view key, uint32_t& value) const;
    // A number written with a fraction or an exponent only; an integer
    // member answers false.
    bool GetFloat(std::string_view key, float& value) const;
    bool GetString(std::string_view key, std::string& value) const;

    // The member's value in the current object; null without a current
    // object or without the member.
    rapidjson::Value* FindObject(std::string_view key);
    // Reads a value of another archive (normally its FindObject answer) as
    // this archive's current object; null leaves no current object. The owner
    // may be destroyed or reused while this archive still reads, but must not
    // Put into the object holding that value meanwhile (members may move).
    void SetCurrentObject(const cSaveArchive& owner, rapidjson::Value* value);
    // Reads the owner's member of that key as this archive's current object,
    // as SetCurrentObject. False when there is no such member, or when it is
    // no object (said on the debug output); then there is no current object.
    bool ReadNested(const cSaveArchive& owner, std::string_view key);
    bool HasCurrentObject() const;

    // Members of the current object (0 without one), and the name of the one
    // at an index in stored order (empty when out of range).
    int GetMemberCount() const;
    std::string GetStringAt(int index) const;
    // The value of the member at an index in stored order (null when out of
    // range), so a walk over members that share a name sees each one.
    const rapidjson::Value* GetValueAt(int index) const;

    // Where Puts without a current object go; handed to a parent's PutObject.
    const rapidjson::Value& GetRootObject() const;

    // Writes the current object (or the root object) as the record of that
    // name. The bytes stay owned by the archive until the next Serialize or
    // Deserialize. The archive keeps its members.
    bool Serialize(std::string_view recordName, const uint8_t*& data, size_t& size);
    // The two halves of Serialize, for a caller that makes the stored form
    // elsewhere (on another thread, see Swap): the record's JSON text, and
    // the stored form of such a text. Each answers false when the record
    // cannot be stored (WriteText for a value JSON cannot hold, PackText for
    // a text too large or not compressed), which is said on the debug output
    // or, given a problem string, put there instead (the debug output is the
    // main thread's).
    bool WriteText(std::string_view recordName, std::string& jsonText, std::string* problem = nullptr) const;
    static bool PackText(std::string_view recordName, std::string_view jsonText, std::vector<uint8_t>& output,
                         std::string* problem = nullptr);
    // Exchanges everything two archives hold. A record handed over this way
    // may be written as text on another thread (WriteText) as long as no
    // archive writes into its objects meanwhile.
    void Swap(cSaveArchive& other) noexcept;
    // Reads bytes made by Serialize. On success the current object is the
    // member named by the record name, a JSON null when there is none (every
    // Get then answers false). On failure there is no current object.
    bool Deserialize(const void* data, size_t size, std::string_view recordName);
    // As Deserialize for JSON text that is not compressed. The text is copied.
    bool ParseText(std::string_view recordName, std::string_view text);

private:
    struct stStorage;

    // Where Puts go, and the allocator that owns it.
    rapidjson::Value& WriteTarget(rapidjson::MemoryPoolAllocator<>*& allocator);
    const rapidjson::Value* ReadMember(std::string_view key) const;
    // Puts what keeps a record from being stored into the problem string,
    // or on the debug output without one; answers false.
    static bool Refuse(std::string said, std::string* problem);
    // Says that a member exists but is not what a loader asks for.
    void ReportUnusable(std::string_view key, const rapidjson::Value& value, const char* wanted) const;
    void Add(std::string_view key, rapidjson::Value& value);
    // Starts a fresh document for a new read, keeping the root object.
    void ReplaceStorage();
    bool ParseOwnText(std::string_view recordName);

    std::shared_ptr<stStorage> m_storage;
    // The storage m_current lives in: this archive's, or another's it reads.
    std::shared_ptr<stStorage> m_currentOwner;
    rapidjson::Value* m_current = nullptr;
    // Where the current object was read from, for the debug output: the
    // record's name, and the members leading to a nested object ("a/b/").
    std::string m_record;
    std::string m_path;
    // The last Serialize's bytes.
    std::vector<uint8_t> m_output;
};

// One-shot zlib helpers at the default compression level. Each answers the
// number of bytes written to the destination, or -1 when the output does not
// fit or the input is not a complete zlib stream.
int CompressBuffer(void* destination, size_t capacity, const void* source, size_t sourceSize);
int UncompressBuffer(void* destination, size_t capacity, const void* source, size_t sourceSize);
