// The message codec: every value kind comes back as it went, and every malformed datagram is refused.
#include "engine/net/wire_codec.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

Dictionary dict(std::initializer_list<std::pair<std::string, Variant>> items) {
    Dictionary d;
    for (const auto& kv : items) d.set(kv.first, kv.second);
    return d;
}

// Puts a valid header (two magic bytes, layout version, flags of zero) before the body, so that a
// refusal can only be due to the body.
std::vector<uint8_t> with_header(std::vector<uint8_t> body) {
    std::vector<uint8_t> out = {'Q', 'V', WireCodec::LAYOUT_VERSION, 0};
    for (uint8_t b : body) out.push_back(b);
    return out;
}

}  // namespace

TEST(WireCodec, EveryValueKindRoundTrips) {
    // Several entries sit right on an edge: the smallest and largest int64_t, and a text of
    // exactly MAX_TEXT bytes, while one byte more is refused further down. Vector components
    // travel as four-byte floats, and those used here, such as 1.5 or -8, fit a float exactly, so
    // plain equality holds.
    const std::vector<Variant> cases = {
        Variant(),
        true,
        false,
        int64_t(0),
        int64_t(-1),
        int64_t(1) << 40,  // a ping stamp past 2^32 microseconds
        std::numeric_limits<int64_t>::max(),
        std::numeric_limits<int64_t>::min(),
        0.0,
        -2.5,
        1e300,
        std::string(""),
        std::string("Grüße, Straße ✓ 🏁"),
        std::string(WireCodec::MAX_TEXT, 'x'),
        Vec2(1.5, -2.0),
        Vec3(0.25, -8.0, 1024.0),
        Quat(0.5, -0.5, 0.5, -0.5),
        Color(0.25f, 0.5f, 0.75f, 1.0f),
        VariantArray{},
        VariantArray{"raum", "AB2C", VariantArray{VariantArray{int64_t(1), "Ada", int64_t(0)}}, int64_t(1), int64_t(8)},
        Dictionary(),
        dict({{"code", "WXYZ"}, {"n", int64_t(3)}, {"tief", VariantArray{dict({{"v", Vec3(1, 2, 3)}})}}}),
    };
    for (const Variant& v : cases) {
        std::vector<uint8_t> bytes = WireCodec::encode(v);
        // Encoding reports failure by an empty result; a valid message has at least its header.
        ASSERT_FALSE(bytes.empty()) << v.to_text();
        std::optional<Variant> back = WireCodec::decode(bytes);
        ASSERT_TRUE(back.has_value()) << v.to_text();
        EXPECT_EQ(*back, v) << v.to_text();
        // Checked apart from the value, so that a whole number returning as a real fails even
        // where the two compare equal.
        EXPECT_EQ(back->type(), v.type()) << v.to_text();
    }
}

// 1 and 1.0 have the same value but must keep their kind, because code that receives a message may
// ask is_int or is_real.
TEST(WireCodec, WholeNumbersAndRealsStayApart) {
    std::optional<Variant> i = WireCodec::decode(WireCodec::encode(int64_t(1)));
    std::optional<Variant> r = WireCodec::decode(WireCodec::encode(1.0));
    ASSERT_TRUE(i && r);
    EXPECT_TRUE(i->is_int());
    EXPECT_TRUE(r->is_real());
    // Vectors and quaternions are their own kinds, not arrays of numbers.
    std::optional<Variant> v = WireCodec::decode(WireCodec::encode(Vec3(1, 2, 3)));
    std::optional<Variant> q = WireCodec::decode(WireCodec::encode(Quat(1, 0, 0, 0)));
    ASSERT_TRUE(v && q);
    EXPECT_EQ(v->type(), Variant::Type::VEC3);
    EXPECT_EQ(q->type(), Variant::Type::QUAT);
}

TEST(WireCodec, RealsTakeFourBytesOnlyWhenAFloatHoldsThemExactly) {
    // The sizes are 4 header bytes, 1 tag and 4 or 8 for the number. 0.1 needs 8 because its
    // nearest float is another number, whereas double(0.1f) is that float. 1e300 lies beyond a
    // float's range and 1e-320 below its smallest step, so a narrower form would turn them into
    // infinity and zero.
    struct Case {
        double value;
        size_t bytes;  // header, tag, payload
    } cases[] = {{0.5, 9}, {-1024.25, 9}, {double(0.1f), 9}, {0.1, 13}, {1e300, 13}, {1e-320, 13}};
    for (const Case& c : cases) {
        std::vector<uint8_t> bytes = WireCodec::encode(c.value);
        EXPECT_EQ(bytes.size(), c.bytes) << c.value;
        std::optional<Variant> back = WireCodec::decode(bytes);
        ASSERT_TRUE(back && back->is_real()) << c.value;
        EXPECT_EQ(back->as_real(), c.value);
    }
}

TEST(WireCodec, RefusesWhatTheWireDoesNotCarry) {
    const double inf = std::numeric_limits<double>::infinity();
    // The sender refuses what a receiver would have to refuse. Each bound is passed by exactly one
    // (text, elements, key length), and infinity is also tried inside a vector, where only one
    // component is bad.
    const std::vector<Variant> cases = {
        Variant(Callable([](const VariantArray&) { return Variant(); })),
        std::nan(""),
        inf,
        Vec3(0, inf, 0),
        std::string(WireCodec::MAX_TEXT + 1, 'x'),
        std::string("\xff\xfe"),
        VariantArray(WireCodec::MAX_ELEMENTS + 1),
        dict({{std::string(WireCodec::MAX_KEY + 1, 'k'), int64_t(1)}}),
    };
    for (const Variant& v : cases) {
        // Filled beforehand, to show that a refused encode empties the buffer and a caller cannot
        // send old bytes by mistake.
        std::vector<uint8_t> out = {1, 2, 3};
        EXPECT_FALSE(WireCodec::encode(v, out));
        EXPECT_TRUE(out.empty());
    }
    Variant deep = VariantArray{};
    // Wrapping the empty array MAX_DEPTH + 1 times gives MAX_DEPTH + 2 arrays inside each other.
    for (int i = 0; i < WireCodec::MAX_DEPTH + 1; ++i) deep = VariantArray{deep};
    EXPECT_TRUE(WireCodec::encode(deep).empty());
    // A message of many long texts breaks the datagram bound.
    EXPECT_TRUE(WireCodec::encode(VariantArray(10, std::string(WireCodec::MAX_TEXT, 'a'))).empty());
}

TEST(WireCodec, RefusesMalformedDatagrams) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> nested;
    // Each pair is an array holding one element, and the closing 0x00 is the innermost value. The
    // bytes are complete, so only the depth can be the reason for refusal.
    for (int i = 0; i < WireCodec::MAX_DEPTH + 2; ++i) nested.insert(nested.end(), {0x0A, 0x01});
    nested.push_back(0x00);
    // Lengths are varints with seven bits a byte, lowest first: 0x80 0x80 0x02 is 2 * 128 * 128 =
    // 32768. The resize then fills the datagram to one byte past MAX_BYTES.
    std::vector<uint8_t> too_big = with_header({0x05, 0x80, 0x80, 0x02});  // text of 32 KiB
    too_big.resize(WireCodec::MAX_BYTES + 1, 'a');
    // In the varint cases nine bytes of 0xFF already carry 63 bits, so the 0x02 in the tenth would
    // set bit 64. 0x81 0x20 reads as 1 + 32 * 128 = 4097 and 0x81 0x40 as 1 + 64 * 128 = 8193. The
    // huge array count is 2^32 - 1 with nothing behind it; a decoder must check a count before
    // reserving memory for it.
    const std::vector<Case> cases = {
        {"empty", {}},
        {"three bytes", {'Q', 'V', 1}},
        {"header only", with_header({})},
        {"wrong magic", {'X', 'V', 1, 0, 0x00}},
        {"wrong layout version", {'Q', 'V', 2, 0, 0x00}},
        {"flags set", {'Q', 'V', 1, 1, 0x00}},
        {"unknown tag", with_header({0x0D})},
        {"tag past the table", with_header({0xFF})},
        {"trailing byte", with_header({0x00, 0x00})},
        {"varint never ends", with_header({0x03, 0x80, 0x80})},
        {"varint past 64 bits", with_header({0x03, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x02})},
        {"eleven byte varint", with_header({0x03, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x80, 0x00})},
        {"short real", with_header({0x04, 0, 0, 0})},
        {"NaN real", with_header({0x04, 0, 0, 0, 0, 0, 0, 0xF8, 0x7F})},
        {"short float real", with_header({0x0C, 0, 0})},
        {"NaN float real", with_header({0x0C, 0, 0, 0xC0, 0x7F})},
        {"infinite float real", with_header({0x0C, 0, 0, 0x80, 0x7F})},
        {"infinite vector", with_header({0x07, 0, 0, 0x80, 0x7F, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"short quaternion", with_header({0x08, 0, 0, 0, 0, 0, 0, 0, 0})},
        {"text longer than the datagram", with_header({0x05, 0x05, 'a', 'b'})},
        {"text over the bound", with_header({0x05, 0x81, 0x20})},
        {"text not UTF-8", with_header({0x05, 0x02, 0xC3, 0x28})},
        {"overlong UTF-8", with_header({0x05, 0x02, 0xC0, 0xAF})},
        {"surrogate in UTF-8", with_header({0x05, 0x03, 0xED, 0xA0, 0x80})},
        {"array count beyond the bytes", with_header({0x0A, 0x05, 0x00})},
        {"array count over the bound", with_header({0x0A, 0x81, 0x40})},
        {"array cut short", with_header({0x0A, 0x02, 0x00})},
        {"huge array count", with_header({0x0A, 0xFF, 0xFF, 0xFF, 0xFF, 0x0F})},
        {"dictionary key too long", with_header({0x0B, 0x01, 0x41})},
        {"dictionary without value", with_header({0x0B, 0x01, 0x01, 'k'})},
        {"dictionary duplicate key", with_header({0x0B, 0x02, 0x01, 'k', 0x00, 0x01, 'k', 0x00})},
        {"nesting too deep", with_header(nested)},
        {"datagram too big", too_big},
    };
    for (const Case& c : cases) EXPECT_FALSE(WireCodec::decode(c.bytes).has_value()) << c.what;
    // A null pointer is refused even with a length that claims ten bytes.
    EXPECT_FALSE(WireCodec::decode(nullptr, 10).has_value());
}

// Every prefix of a valid message is refused, and flipping any byte never crashes.
TEST(WireCodec, CutAndFlippedMessagesNeverCrash) {
    Variant msg = VariantArray{"s", VariantArray{"zustand", int64_t(123456789), 1.25, Vec3(1, 2, 3), Quat(1, 0, 0, 0),
                                                 dict({{"a", "Grün"}, {"b", VariantArray{true, Variant()}}})}};
    std::vector<uint8_t> bytes = WireCodec::encode(msg);
    ASSERT_FALSE(bytes.empty());
    // n stops one short of the full size, since the whole message is valid. A cut inside a number,
    // a text or a list must be noticed, not filled up with zeros.
    for (size_t n = 0; n < bytes.size(); ++n) EXPECT_FALSE(WireCodec::decode(bytes.data(), n).has_value()) << n;
    for (size_t i = 0; i < bytes.size(); ++i) {
        // The three masks change the lowest bit, the top bit (which in a varint says whether
        // another byte follows) and all eight bits. The result is ignored, because a changed
        // number or letter may still be a valid message.
        for (uint8_t flip : {uint8_t(0x01), uint8_t(0x80), uint8_t(0xFF)}) {
            std::vector<uint8_t> b = bytes;
            b[i] ^= flip;
            (void)WireCodec::decode(b);
        }
    }
}

// Small values are cheap on the wire and dear to build: the whole message has a value budget, on
// both sides, so no datagram costs a receiver more than a fraction of a millisecond.
TEST(WireCodec, BoundsTheValuesOfOneMessage) {
    // Builds the bytes by hand, since the encoder would refuse the oversized variant: an outer
    // list of two lists holding first and second empty values.
    auto message = [](size_t first, size_t second) {
        std::vector<uint8_t> body = {0x0A, 0x02};
        for (size_t n : {first, second}) {
            body.push_back(0x0A);
            // Writes the count as a varint, with the top bit set while more bytes follow: 300
            // becomes 0xAC 0x02.
            for (size_t u = n; ; u >>= 7) {
                body.push_back(uint8_t(u & 0x7F) | (u >= 0x80 ? 0x80 : 0));
                if (u < 0x80) break;
            }
            // Each 0x00 is a complete value of one byte, the cheapest way to ask a receiver for
            // many values.
            body.insert(body.end(), n, 0x00);
        }
        return with_header(body);
    };
    // The outer list, two inner lists and their elements.
    const size_t half = (WireCodec::MAX_VALUES - 3) / 2;
    const size_t rest = WireCodec::MAX_VALUES - 3 - half;
    std::optional<Variant> fits = WireCodec::decode(message(half, rest));
    ASSERT_TRUE(fits);
    // Encoder and decoder must agree on how values are counted: what one accepts at the exact
    // limit the other has to accept as well.
    EXPECT_FALSE(WireCodec::encode(*fits).empty());
    EXPECT_FALSE(WireCodec::decode(message(half, rest + 1)));
    // The same overrun by one value, now built in memory, for the sender's side.
    VariantArray over = {VariantArray(half), VariantArray(rest + 1)};
    EXPECT_TRUE(WireCodec::encode(over).empty());
}
