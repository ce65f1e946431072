/*
 * Writes members into archives, serialises them under a record name and reads them back, checking
 * the stored bytes as well as the values. A stored archive is a 4-byte number, called B here,
 * followed by a zlib stream of JSON text with one member named after the record. The helpers build
 * and open such buffers without the archive class, so a mistake shared by its writer and reader
 * would still show. Diagnostics are checked through the debug capture, which is global state: it
 * has to be begun before the calls under test and ended after its text is read.
 */
#include "core/save_archive.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cfloat>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "pg50/debug.h"
#include "support/test_util.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Copies the output, so the result stays valid whatever happens to the archive next. An empty
// result means that Serialize failed, since a successful one holds at least the 4 bytes of B.
Bytes Store(cSaveArchive& archive, const std::string& record) {
    const uint8_t* data = nullptr;
    size_t size = 0;
    if (!archive.Serialize(record, data, size)) return {};
    return Bytes(data, data + size);
}

// Needs at least 4 bytes. memcpy avoids reading an int32_t through a byte pointer that may not be
// aligned for it.
int32_t StoredBound(const Bytes& bytes) {
    int32_t b = 0;
    std::memcpy(&b, bytes.data(), 4);  // little-endian host
    return b;
}

// What any zlib reader makes of the stored bytes.
std::string PlainInflate(const Bytes& bytes) {
    // B serves as the output capacity, so this also proves that B is large enough for the text.
    // uncompress then replaces length with the real size, and the unused tail is left out of the
    // result.
    std::vector<char> out(size_t(StoredBound(bytes)));
    uLongf length = uLongf(out.size());
    if (uncompress(reinterpret_cast<Bytef*>(out.data()), &length, bytes.data() + 4, uLong(bytes.size() - 4)) != Z_OK)
        return "<not zlib>";
    return std::string(out.data(), length);
}

// A buffer laid out as stored archives are, with any B and text.
Bytes Pack(int32_t b, const std::string& text) {
    // compressBound gives the worst-case size, compress puts the actual one into length, and the
    // buffer is cut to that. B is written as passed and never compared with the text, which lets
    // callers store a B that does not fit.
    Bytes out(4 + compressBound(uLong(text.size())));
    uLongf length = uLongf(out.size() - 4);
    compress(out.data() + 4, &length, reinterpret_cast<const Bytef*>(text.data()), uLong(text.size()));
    out.resize(4 + length);
    std::memcpy(out.data(), &b, 4);
    return out;
}

// Quiet mode and capture outlive a test, and a failed ASSERT returns before the test's own
// clean-up. Resetting both here keeps one failure from changing what later tests see.
class SaveArchiveTest : public testing::Test {
protected:
    void TearDown() override {
        PG50::pfDebugSetQuiet(false);
        PG50::pfDebugCaptureEnd();
    }
};

TEST_F(SaveArchiveTest, GetsAnswerOnlyForTheirOwnType) {
    cSaveArchive writer;
    writer.PutBool("bool", true);
    writer.PutInt("int", 3);
    writer.PutInt("negative", -1);
    writer.PutUInt("big", 3000000000u);
    writer.PutFloat("float", 3.0f);
    writer.PutFloat("fraction", 0.25f);
    writer.PutString("string", "text");
    writer.PutFloat("nan", NAN);
    writer.PutFloat("max", FLT_MAX);
    const Bytes bytes = Store(writer, "rec");
    ASSERT_FALSE(bytes.empty());
    cSaveArchive reader;
    ASSERT_TRUE(reader.Deserialize(bytes.data(), bytes.size(), "rec"));

    enum Get { kBool, kInt, kUInt, kFloat, kString };
    struct Case {
        const char* key;
        Get get;
        bool found;
        double expected;
    } cases[] = {
        {"bool", kBool, true, 1},     {"bool", kInt, false, 0},         {"int", kInt, true, 3},
        {"int", kUInt, true, 3},      {"int", kFloat, false, 0},        {"int", kBool, false, 0},
        {"negative", kInt, true, -1}, {"negative", kUInt, false, 0},    {"big", kUInt, true, 3000000000.0},
        {"big", kInt, false, 0},      {"big", kFloat, false, 0},        {"float", kFloat, true, 3.0},
        {"float", kInt, false, 0},    {"fraction", kFloat, true, 0.25}, {"string", kString, true, 0},
        {"string", kInt, false, 0},   {"missing", kInt, false, 0},      {"missing", kString, false, 0},
        {"nan", kFloat, true, 0.0},   {"max", kFloat, true, FLT_MAX},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " as type " + std::to_string(int(c.get)));
        bool b = false;
        // 77 and "keep" are values no case expects, so a getter that writes to its target despite
        // failing is noticed below.
        int32_t i = 77;
        uint32_t u = 77;
        float f = 77.0f;
        std::string s = "keep";
        bool found = false;
        double got = 0;
        PG50::pfDebugCaptureBegin();
        // All numeric results go into one double, which holds any int32_t, uint32_t or float
        // exactly, so a single comparison serves the whole table.
        switch (c.get) {
            case kBool: found = reader.GetBool(c.key, b), got = b; break;
            case kInt: found = reader.GetInt(c.key, i), got = i; break;
            case kUInt: found = reader.GetUInt(c.key, u), got = u; break;
            case kFloat: found = reader.GetFloat(c.key, f), got = f; break;
            case kString: found = reader.GetString(c.key, s); break;
        }
        EXPECT_EQ(found, c.found);
        // A member that exists but is not used is said once, by record and key.
        const std::string debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        // An absent key is an ordinary answer and stays silent; a key holding the wrong type is
        // reported. Counting newlines counts the messages, so a getter that reported the same
        // member twice would fail too.
        const bool unusable = !c.found && std::string(c.key) != "missing";
        EXPECT_EQ(hoe_test::CountOf(debug, "\n"), unusable ? 1u : 0u) << debug;
        if (unusable) {
            EXPECT_NE(debug.find("record \"rec\": \"" + std::string(c.key) + "\" holds"), std::string::npos) << debug;
        }
        // Strings are left out because got stays 0 for them; their text is checked after the loop.
        if (c.found && c.get != kString) {
            EXPECT_EQ(got, c.expected);
        }
        if (!c.found) {  // the target keeps its value
            EXPECT_FALSE(b);
            EXPECT_EQ(i, 77);
            EXPECT_EQ(u, 77u);
            EXPECT_EQ(f, 77.0f);
            EXPECT_EQ(s, "keep");
        }
    }
    std::string s;
    EXPECT_TRUE(reader.GetString("string", s));
    EXPECT_EQ(s, "text");
}

// An exponent is accepted up to what a double can hold, even when the digits are all zero: 0e308
// reads as zero, while 0e400 makes the whole text unreadable. Malformed spellings such as "0.e5"
// are refused in the same way.
TEST_F(SaveArchiveTest, ZeroWithAnyExponentReadsAsZeroAndOtherNumbersKeepTheirPrecision) {
    struct Case {
        const char* number;
        bool readable;
        float value;
    } cases[] = {
        {"-0e308", true, -0.0f},
        {"0E+308", true, 0.0f},
        {"0.000e-30", true, 0.0f},
        {"0.000000000000000000000000", true, 0.0f},
        {"1e-30", true, 1e-30f},
        {"3.4028234663852886e38", true, FLT_MAX},
        {"0e400", false, 0.0f},  // beyond a double's exponent, zero or not
        {"0.e5", false, 0.0f},
        {"0e308.5", false, 0.0f},
    };
    PG50::pfDebugCaptureBegin();
    for (const Case& c : cases) {
        cSaveArchive reader;
        // The string member repeats the spelling of a zero with an exponent, so treatment meant
        // for numbers that also reached into quoted text would change it and be caught.
        const std::string text = std::string(R"({"rec":{"v":)") + c.number + R"(,"s":"0e308"}})";
        ASSERT_EQ(reader.ParseText("rec", text), c.readable) << c.number;
        if (!c.readable) continue;
        float v = 77.0f;
        EXPECT_TRUE(reader.GetFloat("v", v)) << c.number;
        EXPECT_EQ(v, c.value) << c.number;
        // -0.0f == 0.0f is true, so the comparison above cannot tell them apart; the sign needs
        // its own check.
        EXPECT_EQ(std::signbit(v), std::signbit(c.value)) << c.number;
        std::string s;
        EXPECT_TRUE(reader.GetString("s", s));
        EXPECT_EQ(s, "0e308") << "strings are left as they are";
    }
    PG50::pfDebugCaptureEnd();
}

// A message names the record and then the path from it, which an archive gets through ReadNested:
// reading "obj", then "inner", then the member x gives "obj/inner/x".
TEST_F(SaveArchiveTest, NestedRecordsThatAreNoObjectsAreSaidWithTheirPath) {
    cSaveArchive record;
    ASSERT_TRUE(record.ParseText("rec", R"({"rec":{"obj":{"inner":{"x":"text","y":2}},"num":5,"ok":1}})"));
    PG50::pfDebugCaptureBegin();
    cSaveArchive obj, inner, num, absent;
    ASSERT_TRUE(obj.ReadNested(record, "obj"));
    ASSERT_TRUE(inner.ReadNested(obj, "inner"));
    int32_t x = 0, y = 0, ok = 0;
    EXPECT_FALSE(inner.GetInt("x", x));
    EXPECT_TRUE(inner.GetInt("y", y));  // the usable neighbour is still used
    EXPECT_FALSE(num.ReadNested(record, "num"));
    // A failed ReadNested leaves the target without a current object, so later reads on it cannot
    // land in the parent by mistake.
    EXPECT_FALSE(num.HasCurrentObject());
    EXPECT_FALSE(absent.ReadNested(record, "absent"));
    EXPECT_TRUE(record.GetInt("ok", ok));
    std::string debug = PG50::pfDebugCaptureText();
    PG50::pfDebugCaptureEnd();
    // Two messages, for x and for num. The absent member adds none, and neither do the successful
    // reads.
    EXPECT_EQ(hoe_test::CountOf(debug, "\n"), 2u) << debug;
    EXPECT_NE(debug.find(R"(record "rec": "obj/inner/x" holds a string where a 32-bit integer belongs)"),
              std::string::npos)
        << debug;
    EXPECT_NE(debug.find(R"(record "rec": "num" holds the integer 5 where an object belongs)"), std::string::npos)
        << debug;
    EXPECT_EQ(y, 2);
    EXPECT_EQ(ok, 1);

    // The record itself: not an object, or stored under another name.
    struct Case {
        const char* text;
        const char* said;
    } cases[] = {
        {R"({"rec":[1]})", R"(record "rec" holds an array, not an object)"},
        {R"({"other":{"v":1}})", R"(record "rec" holds no member of its name)"},
    };
    for (const Case& c : cases) {
        cSaveArchive reader;
        PG50::pfDebugCaptureBegin();
        // Parsing succeeds although the record is unusable; the problem shows as one message and a
        // failing read. The capture spans both calls, so the message may come from either, but not
        // from both.
        ASSERT_TRUE(reader.ParseText("rec", c.text));
        int32_t v = 0;
        EXPECT_FALSE(reader.GetInt("v", v));
        debug = PG50::pfDebugCaptureText();
        PG50::pfDebugCaptureEnd();
        EXPECT_EQ(hoe_test::CountOf(debug, "\n"), 1u) << debug;
        EXPECT_NE(debug.find(c.said), std::string::npos) << debug;
    }
}

// Pins the format byte for byte: no spaces, members in the order they were put, 3.0f written as
// 3.0 so that it remains a float, and quote, backslash and newline escaped.
TEST_F(SaveArchiveTest, StoredBytesAreTheSizeThenPlainZlibOfCompactJson) {
    cSaveArchive archive;
    archive.PutInt("a", 1);
    archive.PutFloat("f", 3.0f);
    archive.PutString("s", "q\"\\\n");
    const Bytes bytes = Store(archive, "rec");
    const std::string text = R"({"rec":{"a":1,"f":3.0,"s":"q\"\\\n"}})";
    EXPECT_EQ(PlainInflate(bytes), text);
    // The text is 37 characters and fits one block of 16384, so B is 37 + 5 + 6 = 48.
    EXPECT_EQ(StoredBound(bytes), int32_t(text.size() + 5 + 6));

    // B = n + 5 * ceil(n / 16384) + 6 at the block boundary: the text is
    // {"r":{"s":"<padding>"}}, 14 bytes around the padding.
    struct Case {
        size_t n;
        int32_t b;
    } cases[] = {{16384, 16395}, {16385, 16401}, {14, 25}};
    // 16384 characters are one full block: 16384 + 5 + 6 = 16395. One more starts a second block:
    // 16385 + 10 + 6 = 16401. With n = 14 the padding is empty, giving 14 + 5 + 6 = 25.
    for (const Case& c : cases) {
        cSaveArchive padded;
        padded.PutString("s", std::string(c.n - 14, 'x'));
        const Bytes stored = Store(padded, "r");
        EXPECT_EQ(PlainInflate(stored).size(), c.n);
        EXPECT_EQ(StoredBound(stored), c.b) << c.n;
    }

    cSaveArchive empty;
    const Bytes none = Store(empty, "rec");
    EXPECT_EQ(PlainInflate(none), R"({"rec":{}})");
    cSaveArchive reader;
    ASSERT_TRUE(reader.Deserialize(none.data(), none.size(), "rec"));
    // An empty record is still an object: it has no members, but unlike a failed read it leaves a
    // current object.
    EXPECT_TRUE(reader.HasCurrentObject());
    EXPECT_EQ(reader.GetMemberCount(), 0);
}

// Putting a name twice appends a second member and replaces nothing. Lookup by name then finds the
// first one, while the second can still be seen by index.
TEST_F(SaveArchiveTest, RoundTripKeepsMembersInOrderWithDuplicates) {
    cSaveArchive child;
    child.PutInt("depth", 2);
    child.PutString("name", "lamp");
    cSaveArchive archive;
    archive.PutInt("z", 1);
    archive.PutString("a", "first");
    archive.PutObject("child", child.GetRootObject());
    archive.PutString("a", "second");
    archive.PutBool("m", false);
    // Keys and texts are taken by length: no terminator needed, zeros kept.
    archive.PutString(std::string_view("zeroes and more", 6), std::string("a\0b", 3));
    const Bytes bytes = Store(archive, "rec");

    cSaveArchive reader;
    ASSERT_TRUE(reader.Deserialize(bytes.data(), bytes.size(), "rec"));
    const std::vector<std::string> order = {"z", "a", "child", "a", "m", "zeroes"};
    ASSERT_EQ(reader.GetMemberCount(), int(order.size()));
    for (size_t i = 0; i < order.size(); ++i) EXPECT_EQ(reader.GetStringAt(int(i)), order[i]);
    // Six members make 0 to 5 the valid indexes; one step outside at either end answers an empty
    // string.
    EXPECT_EQ(reader.GetStringAt(-1), "");
    EXPECT_EQ(reader.GetStringAt(6), "");
    std::string a;
    EXPECT_TRUE(reader.GetString("a", a));
    EXPECT_EQ(a, "first");
    EXPECT_TRUE(reader.GetString("zeroes", a));
    EXPECT_EQ(a, std::string("a\0b", 3));

    cSaveArchive nested;
    // FindObject gives a bare pointer into the reader's data, so the reader is passed along with
    // it to show where the object belongs.
    nested.SetCurrentObject(reader, reader.FindObject("child"));
    int32_t depth = 0;
    EXPECT_TRUE(nested.GetInt("depth", depth));
    EXPECT_EQ(depth, 2);
    EXPECT_EQ(reader.FindObject("nothing"), nullptr);

    // Another record name reads as JSON null: found, but every read fails.
    cSaveArchive other;
    ASSERT_TRUE(other.Deserialize(bytes.data(), bytes.size(), "another"));
    int32_t z = 9;
    EXPECT_FALSE(other.GetInt("z", z));
    EXPECT_EQ(z, 9);
    EXPECT_EQ(other.GetMemberCount(), 0);
    EXPECT_EQ(other.FindObject("child"), nullptr);
}

TEST_F(SaveArchiveTest, ObjectsFilledInPlaceNestAndKeepTheirOwnNames) {
    // Two siblings of one name, each with a nested record, filled through
    // child archives as object trees are saved.
    cSaveArchive archive;
    for (int i = 0; i < 2; ++i) {
        cSaveArchive child;
        // PutNewObject appends an empty object and returns it, and the child archive then writes
        // straight into it. Calling it again with "twin" adds a sibling and does not reopen the
        // first.
        child.SetCurrentObject(archive, archive.PutNewObject("twin"));
        child.PutInt("n", i);
        cSaveArchive grandchild;
        grandchild.SetCurrentObject(child, child.PutNewObject("inner"));
        grandchild.PutInt("depth", 2);
        // Written once the grandchild is finished, this shows that the child still points at its
        // own object after a nested one was added.
        child.PutBool("after", true);
    }
    archive.PutBool("last", true);
    const Bytes bytes = Store(archive, "rec");
    EXPECT_EQ(PlainInflate(bytes),
              R"({"rec":{"twin":{"n":0,"inner":{"depth":2},"after":true},)"
              R"("twin":{"n":1,"inner":{"depth":2},"after":true},"last":true}})");
}

// Covers who owns the parsed data: separate archives, a child copied or kept by its parent, and a
// nested reader whose source has gone. State shared between archives would let the second record
// replace the first.
TEST_F(SaveArchiveTest, ArchivesDoNotShareTheirData) {
    // Reading one record, then serialising and reading others, leaves the
    // first readable.
    cSaveArchive first;
    first.PutString("who", "first");
    const Bytes firstBytes = Store(first, "one");
    cSaveArchive reader;
    ASSERT_TRUE(reader.Deserialize(firstBytes.data(), firstBytes.size(), "one"));
    cSaveArchive second;
    second.PutString("who", "second");
    const Bytes secondBytes = Store(second, "two");
    cSaveArchive reader2;
    ASSERT_TRUE(reader2.Deserialize(secondBytes.data(), secondBytes.size(), "two"));
    std::string who;
    EXPECT_TRUE(reader.GetString("who", who));
    EXPECT_EQ(who, "first");
    EXPECT_TRUE(reader2.GetString("who", who));
    EXPECT_EQ(who, "second");

    // Serialising keeps the archive's members; the same bytes come out again,
    // and an archive can read its own output.
    EXPECT_EQ(Store(first, "one"), firstBytes);
    const uint8_t* own = nullptr;
    size_t ownSize = 0;
    // Store is not used here on purpose: the uncopied pointer goes back into the archive that
    // supplied it. Deserialize must therefore finish with the input before it gives up anything
    // the input may lie in.
    ASSERT_TRUE(first.Serialize("one", own, ownSize));
    ASSERT_TRUE(first.Deserialize(own, ownSize, "one"));
    EXPECT_TRUE(first.GetString("who", who));
    EXPECT_EQ(who, "first");

    // A child put into its parent may die at once.
    cSaveArchive parent;
    {
        auto child = std::make_unique<cSaveArchive>();
        child->PutString("label", std::string(100, 'c'));
        // The label is 100 characters long, too long for the small buffers that strings commonly
        // keep inside themselves, so text left behind in the dead child would be likely to show.
        parent.PutObject("kid", child->GetRootObject());
    }
    const Bytes parentBytes = Store(parent, "p");
    EXPECT_EQ(PlainInflate(parentBytes), R"({"p":{"kid":{"label":")" + std::string(100, 'c') + "\"}}}");

    // A nested reader keeps what it reads alive when its parent goes or
    // reads another record.
    cSaveArchive nested;
    {
        auto owner = std::make_unique<cSaveArchive>();
        ASSERT_TRUE(owner->Deserialize(parentBytes.data(), parentBytes.size(), "p"));
        nested.SetCurrentObject(*owner, owner->FindObject("kid"));
        // The owner first reads another record and is then destroyed. Either step alone could free
        // the object that nested still points at.
        ASSERT_TRUE(owner->Deserialize(firstBytes.data(), firstBytes.size(), "one"));
    }
    std::string label;
    EXPECT_TRUE(nested.GetString("label", label));
    EXPECT_EQ(label, std::string(100, 'c'));
}

// Takes one good buffer and spoils one thing at a time. After a refusal the reader must look
// empty: no current object, no members and failing reads.
TEST_F(SaveArchiveTest, BadBuffersAnswerFalse) {
    cSaveArchive good;
    good.PutInt("v", 5);
    const Bytes bytes = Store(good, "rec");
    const std::string text = R"({"rec":{"v":5}})";
    const int32_t b = StoredBound(bytes);

    // A zlib stream ends with a 4-byte checksum, so dropping 3 bytes leaves the compressed text
    // whole and the stream unfinished. It must be refused all the same.
    Bytes truncated(bytes.begin(), bytes.end() - 3);
    Bytes garbage(64);
    // The pattern starts 11, 48, 85, 122, which reads as a positive B of about two billion, with
    // no usable stream behind it.
    for (size_t i = 0; i < garbage.size(); ++i) garbage[i] = uint8_t(i * 37 + 11);
    Bytes flipped = bytes;
    flipped[bytes.size() / 2] ^= 0x55;

    struct Case {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"empty", {}},
        {"size field only", Bytes(bytes.begin(), bytes.begin() + 4)},
        {"truncated stream", truncated},
        {"garbage", garbage},
        {"damaged stream", flipped},
        {"B negative", Pack(-5, text)},
        {"B zero", Pack(0, text)},
        {"B huge", Pack(0x7fffffff, text)},
        {"B beyond any inflation", Pack(int32_t(bytes.size() * 2000), text)},
        {"B below the text", Pack(int32_t(text.size() - 1), text)},
        {"not JSON", Pack(b, "this is not json")},
        {"unterminated JSON", Pack(b, R"({"rec":{"v":)")},
        {"array root", Pack(b, "[1,2,3]")},
        {"number root", Pack(b, "5")},
        {"nested too deeply", Pack(40100, std::string(20000, '[') + std::string(20000, ']'))},
    };
    PG50::pfDebugCaptureBegin();
    // Quiet mode does not stop the capture: the text is still searched for the class name after
    // the loop.
    PG50::pfDebugSetQuiet(true);
    for (const Case& c : cases) {
        cSaveArchive reader;
        EXPECT_FALSE(reader.Deserialize(c.bytes.data(), c.bytes.size(), "rec")) << c.what;
        EXPECT_FALSE(reader.HasCurrentObject()) << c.what;
        int32_t v = 1;
        EXPECT_FALSE(reader.GetInt("v", v)) << c.what;
        EXPECT_EQ(reader.GetMemberCount(), 0) << c.what;
    }
    EXPECT_NE(PG50::pfDebugCaptureText().find("cSaveArchive"), std::string::npos);
    cSaveArchive reader;
    EXPECT_FALSE(reader.Deserialize(nullptr, 100, "rec"));

    // B exactly the text's length: the text still ends where inflate stopped.
    cSaveArchive exact;
    // With B equal to the 15 characters there is no spare byte for a terminator, so the parser has
    // to go by the inflated length.
    const Bytes tight = Pack(int32_t(text.size()), text);
    ASSERT_TRUE(exact.Deserialize(tight.data(), tight.size(), "rec"));
    int32_t v = 0;
    EXPECT_TRUE(exact.GetInt("v", v));
    EXPECT_EQ(v, 5);

    // A record whose value is not an object reads as nothing; writes then
    // go to the root object.
    cSaveArchive scalar;
    const Bytes five = Pack(b, R"({"rec":5})");
    ASSERT_TRUE(scalar.Deserialize(five.data(), five.size(), "rec"));
    EXPECT_EQ(scalar.GetMemberCount(), 0);
    // The write replaces the useless 5: the new text holds an object with the one member w.
    scalar.PutInt("w", 1);
    EXPECT_EQ(PlainInflate(Store(scalar, "rec")), R"({"rec":{"w":1}})");
}

// Feeds 3000 damaged inputs, half spoiled after compression and half before it. Refusing an input
// is fine; one that is accepted must survive being walked, read as each type and stored again.
TEST_F(SaveArchiveTest, MutatedInputsNeverCrash) {
    cSaveArchive child;
    child.PutFloat("x", 1.5f);
    child.PutString("s", "nested \xc3\xa9 text");
    cSaveArchive source;
    source.PutBool("b", true);
    source.PutInt("i", -12);
    source.PutUInt("u", 4000000000u);
    source.PutString("s", "hello");
    source.PutObject("o", child.GetRootObject());
    const Bytes bytes = Store(source, "rec");
    const std::string text = PlainInflate(bytes);

    PG50::pfDebugSetQuiet(true);
    // The fixed seed gives the same inputs on each run, so a failing round can be repeated.
    std::mt19937 random(20240229u);
    // Answers 0 for an empty range, which would otherwise be a division by zero.
    auto pick = [&](size_t n) { return n ? size_t(random() % n) : 0; };
    int accepted = 0;
    for (int round = 0; round < 3000; ++round) {
        Bytes input;
        if (round % 2 == 0) {
            // Damage the stored bytes.
            input = bytes;
            const int edits = 1 + int(random() % 4);
            for (int e = 0; e < edits; ++e) {
                switch (random() % 4) {
                    case 0: input[pick(input.size())] ^= uint8_t(1u << (random() % 8)); break;
                    case 1: input[pick(input.size())] = uint8_t(random()); break;
                    case 2: input.resize(pick(input.size() + 1)); break;
                    case 3: input.insert(input.begin() + long(pick(input.size() + 1)), uint8_t(random())); break;
                }
                // Cutting can leave nothing, and the next edit might then index into an empty
                // buffer.
                if (input.empty()) break;
            }
        } else {
            // Damage the text and pack it properly, so the parser sees it.
            std::string mutated = text;
            const int edits = 1 + int(random() % 4);
            // Made mostly of JSON's own punctuation, digits and literal letters, so many edits
            // stay close to valid text. A control character and a byte that is invalid in UTF-8
            // are added. The sizeof - 1 below leaves out the terminator.
            const char alphabet[] = "{}[]\":,\\0123456789.eE-+tfnrul \x01\xff";
            for (int e = 0; e < edits && !mutated.empty(); ++e) {
                const size_t at = pick(mutated.size());
                switch (random() % 3) {
                    case 0: mutated[at] = alphabet[pick(sizeof(alphabet) - 1)]; break;
                    case 1: mutated.erase(at, 1 + pick(4)); break;
                    case 2: mutated.insert(at, 1, alphabet[pick(sizeof(alphabet) - 1)]); break;
                }
            }
            // B ranges from 7 below the text's length to 16 above it, so some inputs are too tight
            // to inflate and others reach the parser.
            const int32_t b = int32_t(mutated.size() + 16 - int(random() % 24));
            input = Pack(b, mutated);
        }
        cSaveArchive reader;
        if (!reader.Deserialize(input.data(), input.size(), "rec")) continue;
        ++accepted;
        // Whatever was accepted must be safe to walk and read.
        bool b;
        int32_t i;
        uint32_t u;
        float f;
        std::string s;
        for (int m = 0; m < reader.GetMemberCount(); ++m) {
            const std::string key = reader.GetStringAt(m);
            reader.GetBool(key, b);
            reader.GetInt(key, i);
            reader.GetUInt(key, u);
            reader.GetFloat(key, f);
            reader.GetString(key, s);
            cSaveArchive nested;
            // Done for each key whatever its member's type, and the pointer is passed on
            // unchecked, so nested must cope when there is no such object.
            nested.SetCurrentObject(reader, reader.FindObject(key));
            nested.GetMemberCount();
            nested.GetString("s", s);
        }
        Store(reader, "again");
    }
    // Without this the test would pass even if all inputs were refused and the reading code above
    // never ran.
    EXPECT_GT(accepted, 0);
}

// Both functions return the number of bytes written, or -1 with no partial count. The failures are
// an output too small in either direction, a stream cut short, and input that is not zlib data.
TEST(CompressBufferTest, AnswersSizesOrMinusOne) {
    const std::string text(1000, 'a');
    std::vector<uint8_t> packed(100);
    const int n = CompressBuffer(packed.data(), packed.size(), text.data(), text.size());
    ASSERT_GT(n, 0);
    std::vector<char> out(text.size());
    EXPECT_EQ(UncompressBuffer(out.data(), out.size(), packed.data(), size_t(n)), int(text.size()));
    EXPECT_EQ(std::string(out.begin(), out.end()), text);

    EXPECT_EQ(CompressBuffer(packed.data(), 3, text.data(), text.size()), -1);
    // One byte less than the 1000 needed is already an error; the output is not silently cut.
    EXPECT_EQ(UncompressBuffer(out.data(), text.size() - 1, packed.data(), size_t(n)), -1);
    EXPECT_EQ(UncompressBuffer(out.data(), out.size(), packed.data(), size_t(n) - 2), -1);
    EXPECT_EQ(UncompressBuffer(out.data(), out.size(), text.data(), 10), -1);
}

}  // namespace
