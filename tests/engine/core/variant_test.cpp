/*
 * Tests the Variant value type, its text form and the ordered Dictionary. Most text tests send a
 * value through to_text and parse and expect the same kind and value back; others feed parse with
 * lenient, broken or random input, where an empty optional means refusal. The rest covers
 * conversions with fallbacks, equality, deep copies and the dictionary's order and lookup.
 */
#include "engine/core/variant.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

struct TextCase {
    const char* name;
    Variant value;
    const char* text;  // the canonical text form
};

// Entries go in through set in the order given, so a repeated key would keep its first place and
// take the last value.
Dictionary dict(std::initializer_list<std::pair<const char*, Variant>> items) {
    Dictionary d;
    for (const auto& kv : items) d.set(kv.first, kv.second);
    return d;
}

}  // namespace

// The text alone must carry the kind: 1.0 keeps its point so that it does not come back as the
// integer 1. Quat takes w first, but the text puts w last.
TEST(VariantText, CanonicalFormsRoundTrip) {
    const TextCase cases[] = {
        {"null", Variant(), "null"},
        {"true", Variant(true), "true"},
        {"false", Variant(false), "false"},
        {"zero", Variant(0), "0"},
        {"negative", Variant(-42), "-42"},
        {"int64 max", Variant(std::numeric_limits<int64_t>::max()), "9223372036854775807"},
        {"int64 min", Variant(std::numeric_limits<int64_t>::min()), "-9223372036854775808"},
        {"whole real keeps its point", Variant(1.0), "1.0"},
        {"negative zero", Variant(-0.0), "-0.0"},
        {"tenth", Variant(0.1), "0.1"},
        {"huge", Variant(1e300), "1e+300"},
        {"tiny", Variant(5e-324), "5e-324"},
        {"third", Variant(1.0 / 3.0), "0.3333333333333333"},
        {"plain string", Variant("abc"), "\"abc\""},
        {"umlauts pass through", Variant("Größe für Übermut ä ö ü ß „“ ★"), "\"Größe für Übermut ä ö ü ß „“ ★\""},
        {"escapes", Variant("a\"b\\c\nd\te"), "\"a\\\"b\\\\c\\nd\\te\""},
        {"control bytes", Variant(std::string("x\x01y\0z", 5)), "\"x\\u0001y\\u0000z\""},
        {"empty array", Variant(VariantArray{}), "[]"},
        {"empty dictionary", Variant(Dictionary{}), "{}"},
        {"array", Variant(VariantArray{1, 2.5, "x", true, Variant()}), "[1, 2.5, \"x\", true, null]"},
        {"nested", Variant(dict({{"a", VariantArray{VariantArray{1}, dict({{"b", Vec2(1, 2)}})}}, {"ü", "ö"}})),
         "{\"a\": [[1], {\"b\": Vector2(1.0, 2.0)}], \"ü\": \"ö\"}"},
        {"vector2", Variant(Vec2(0.5, -3)), "Vector2(0.5, -3.0)"},
        {"vector3", Variant(Vec3(1, 2, 3.25)), "Vector3(1.0, 2.0, 3.25)"},
        {"quaternion x y z w", Variant(Quat(1, 0, 0, 0)), "Quaternion(0.0, 0.0, 0.0, 1.0)"},
        {"colour", Variant(Color(1, 0.5f, 0.1f, 1)), "Color(1.0, 0.5, 0.1, 1.0)"},
    };
    for (const TextCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.value.to_text(), c.text);
        std::optional<Variant> back = Variant::parse(c.text);
        ASSERT_TRUE(back.has_value());
        EXPECT_EQ(back->type(), c.value.type());
        EXPECT_EQ(*back, c.value);
        // -0.0 == 0.0 holds, so the comparison above would miss a lost sign.
        if (c.value.is_real()) {
            EXPECT_EQ(std::signbit(back->as_real()), std::signbit(c.value.as_real()));
        }
    }
}

TEST(VariantText, RealsRoundTripExactly) {
    // These need the full precision of a double or lie at the edge of its range. 9007199254740993
    // is 2^53 + 1, which a double cannot hold, so the value under test is already the rounded one.
    const double values[] = {0.1, 0.2, 0.30000000000000004, 1e300, -1e-300, 123456789.125, 2.0 / 3.0,
                             std::numeric_limits<double>::max(), std::numeric_limits<double>::denorm_min(),
                             std::numeric_limits<double>::epsilon(), 9007199254740993.0, 1e22, 1e23};
    for (double d : values) {
        std::string t = Variant(d).to_text();
        std::optional<Variant> back = Variant::parse(t);
        ASSERT_TRUE(back) << t;
        // Even a whole number such as 1e22 must be written so that it reads back as a real.
        EXPECT_TRUE(back->is_real()) << t;
        EXPECT_EQ(back->as_real(), d) << t;
    }
    // Non-finite reals would poison whatever reads them back: they are never written or read.
    const double inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(Variant(inf).to_text(), "null");
    EXPECT_EQ(Variant(VariantArray{std::nan("")}).to_text(), "[null]");
    // Inside a vector or colour a non-finite part becomes 0.0 rather than null, so the text can
    // still be read as that type.
    EXPECT_EQ(Variant(Vec3(1, -inf, 2)).to_text(), "Vector3(1.0, 0.0, 2.0)");
    EXPECT_EQ(Variant(Color(1, std::nanf(""), 0, 1)).to_text(), "Color(1.0, 0.0, 0.0, 1.0)");
}

TEST(VariantText, LenientForms) {
    struct Case {
        const char* text;
        Variant value;
    };
    const Case cases[] = {
        {"  [ 1 ,2 ]\t\n", VariantArray{1, 2}},
        {"+5", 5},
        {".5", 0.5},
        {"1e3", 1000.0},
        {"2.", 2.0},
        {"Color(1, 0, 0)", Color(1, 0, 0, 1)},
        {"Vector2 ( 1 , 2 )", Vec2(1, 2)},
        {"\"\\u00e4\\/\\r\"", "ä/\r"},
        {"\"\\ud83d\\ude00\"", "\xF0\x9F\x98\x80"},
        {"{\"a\": 1, \"a\": 2}", dict({{"a", 2}})},
    };
    for (const Case& c : cases) {
        std::optional<Variant> v = Variant::parse(c.text);
        ASSERT_TRUE(v) << c.text;
        EXPECT_EQ(*v, c.value) << c.text;
    }
}

TEST(VariantText, MalformedInputIsRejected) {
    // 60 nested arrays must still be accepted. 200000 open brackets must be refused without using
    // up the stack.
    std::string deep_ok(60, '['), deep_bad(200000, '[');
    deep_ok += std::string(60, ']');
    const std::string cases[] = {
        "", "   ", "\"unterminated", "\"bad escape \\q\"", "\"short \\u12\"", "\"lone \\udc00\"",
        "\"high only \\ud800\"", "\"raw\nbreak\"", "[1, 2", "[1 2]", "[1,]", "{\"a\" 1}", "{a: 1}", "{\"a\": }",
        "{1: 2}", "1 2", "true false", "nulls", "12abc", "0x10", "1e", "-", "--1", "1.2.3",
        "99999999999999999999", "-9223372036854775809", "1e999", "1e-400", "inf", "-inf", "nan", "Vector2(inf, 1)", "Vector2(1)", "Vector2(1, 2, 3)",
        "Vector3(1, \"a\", 3)", "Color(1, 2)", "Quaternion(1, 2, 3)", "Vector4(1, 2, 3, 4)", "Vector2(1, 2",
        "[1] x", "\"a\" \"b\"", "@", deep_bad, std::string("\"a\0b\"", 5),
    };
    // Well-formed apart from its size of 2^20 + 2 values, so only a limit on the count can refuse
    // it.
    std::string many = "[";
    for (int i = 0; i < (1 << 20) + 1; ++i) many += "0,";
    many += "0]";
    // Integers beyond 64 bits are refused rather than turned into reals, and so are reals that
    // overflow or shrink to nothing. The message is cut to 40 characters because one case is
    // 200000 long.
    for (const std::string& c : cases) EXPECT_FALSE(Variant::parse(c).has_value()) << c.substr(0, 40);
    EXPECT_TRUE(Variant::parse(deep_ok).has_value());
    EXPECT_FALSE(Variant::parse(many).has_value());  // too many values for memory's sake
}

TEST(VariantText, RandomBytesNeverCrash) {
    // Random bytes and mutated valid texts: the parser must answer, whatever it answers.
    uint64_t x = 88172645463325252ULL;
    // A xorshift generator with a fixed start value: each run sees the same inputs, so a failure
    // can be repeated.
    auto next = [&x] {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return x;
    };
    const std::string seed_text = "{\"a\": [1, 2.5, \"ä\\n\", Vector3(1.0, 2.0, 3.0)], \"b\": {\"c\": null}}";
    const char alphabet[] = "[]{}\",:\\u0123456789.eE+-truefalsnVector23QuaternionColor() \t";
    for (int round = 0; round < 20000; ++round) {
        std::string s;
        if (round % 2 == 0) {
            size_t n = next() % 64;
            // Every fourth round takes raw bytes, the other even rounds only characters that occur
            // in valid texts, which get further into the parser. The - 1 leaves out the closing
            // zero of the array.
            for (size_t i = 0; i < n; ++i) s += char(round % 4 == 0 ? next() & 0xff : alphabet[next() % (sizeof(alphabet) - 1)]);
        } else {
            s = seed_text;
            // Three changed characters leave most of the text intact, so faults deep inside nested
            // values are reached. The same place may be hit twice.
            for (int k = 0; k < 3; ++k) s[next() % s.size()] = alphabet[next() % (sizeof(alphabet) - 1)];
        }
        std::optional<Variant> v = Variant::parse(s);
        if (v) {
            // Anything accepted must write a text that reads back to the same thing.
            std::optional<Variant> again = Variant::parse(v->to_text());
            ASSERT_TRUE(again) << s;
            EXPECT_EQ(again->to_text(), v->to_text());
        }
    }
}

TEST(Variant, ConversionsFallBackInsteadOfFailing) {
    // The argument of an as_ call is the fallback for a value that does not convert. Numbers and
    // truth values convert among each other, and 2.9 is cut to 2; texts and nil give the fallback.
    Variant s("12"), i(7), r(2.9), b(true), n;
    EXPECT_EQ(s.as_int(-1), -1);  // a text is not a number
    EXPECT_EQ(i.as_real(), 7.0);
    EXPECT_EQ(r.as_int(), 2);
    EXPECT_EQ(b.as_int(), 1);
    EXPECT_EQ(b.as_real(), 1.0);
    EXPECT_TRUE(Variant(3).as_bool());
    EXPECT_FALSE(Variant(0.0).as_bool(true));
    EXPECT_TRUE(s.as_bool(true));
    EXPECT_EQ(i.as_string("x"), "x");
    EXPECT_EQ(n.as_vec3(Vec3(1, 2, 3)), Vec3(1, 2, 3));
    EXPECT_EQ(Variant(1e300).as_int(5), 5);  // out of range: no undefined cast
    EXPECT_EQ(Variant(std::nan("")).as_int(5), 5);
    EXPECT_TRUE(i.as_array().empty());
    EXPECT_TRUE(i.as_dictionary().empty());
    EXPECT_EQ(i.array_ptr(), nullptr);
    EXPECT_TRUE(n.call().is_nil());
    EXPECT_TRUE(Variant(Callable()).call().is_nil());  // an empty function is not called
}

TEST(Variant, EqualityIsByKindAndValue) {
    // Equal numbers of different kinds are unequal, although as_real would give 1.0 for both.
    EXPECT_NE(Variant(1), Variant(1.0));
    EXPECT_EQ(Variant(VariantArray{1, "a"}), Variant(VariantArray{1, "a"}));
    EXPECT_NE(Variant(VariantArray{1}), Variant(VariantArray{1, 2}));
    // Dictionaries compare their contents, not their order.
    EXPECT_EQ(Variant(dict({{"a", 1}, {"b", 2}})), Variant(dict({{"b", 2}, {"a", 1}})));
    EXPECT_NE(Variant(dict({{"a", 1}})), Variant(dict({{"a", 2}})));
    Callable f = [](const VariantArray& a) { return Variant(int64_t(a.size())); };
    EXPECT_EQ(Variant(f).call({1, 2}).as_int(), 2);
}

TEST(Variant, CopiesAreDeep) {
    Variant a(VariantArray{VariantArray{1}});
    Variant b = a;
    (*b.array_ptr())[0].array_ptr()->push_back(2);
    EXPECT_EQ(a.as_array()[0].as_array().size(), 1u);
    EXPECT_EQ(b.as_array()[0].as_array().size(), 2u);
}

TEST(Dictionary, KeepsInsertionOrder) {
    Dictionary d;
    d.set("z", 1);
    d.set("a", 2);
    d["m"] = 3;
    d.set("z", 4);  // replacing keeps the place
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "a", "m"}));
    EXPECT_EQ(d.get("z", 0), Variant(4));
    EXPECT_EQ(d.get("nope", "x"), Variant("x"));
    EXPECT_TRUE(d.erase("a"));
    EXPECT_FALSE(d.erase("a"));
    EXPECT_EQ(d.keys(), (std::vector<std::string>{"z", "m"}));
    // Reading a missing key with [] adds it with a nil value, which is why the size is 3
    // afterwards. get and find do not insert.
    EXPECT_TRUE(d["new"].is_nil());
    EXPECT_EQ(d.size(), 3u);
}

TEST(Dictionary, LargeDictionariesStayConsistent) {
    // Past a few entries lookups go through an index; it must follow every change.
    Dictionary d;
    for (int i = 0; i < 1000; ++i) d.set("k" + std::to_string(i), i);
    // Removes k0, k3 up to k999, 334 keys, and shifts the places of the entries behind them.
    for (int i = 0; i < 1000; i += 3) EXPECT_TRUE(d.erase("k" + std::to_string(i)));
    // k5 is still there, so this replaces its value and adds no entry; the 1 in the count below is
    // "neu".
    d.set("k5", -5);
    d["neu"] = "x";
    EXPECT_EQ(d.size(), 1000u - 334u + 1u);
    for (int i = 0; i < 1000; ++i) {
        const Variant* v = d.find("k" + std::to_string(i));
        if (i % 3 == 0) {
            EXPECT_EQ(v, nullptr) << i;
        } else {
            ASSERT_NE(v, nullptr) << i;
            EXPECT_EQ(v->as_int(), i == 5 ? -5 : i);
        }
    }
    EXPECT_EQ(d.items().front().first, "k1");
    EXPECT_EQ(d.items().back().first, "neu");
    Dictionary copy = d;
    // The copy must have a lookup of its own: erasing from it may not disturb the original.
    copy.erase("k1");
    EXPECT_TRUE(d.has("k1"));
    EXPECT_FALSE(copy.has("k1"));
    EXPECT_EQ(copy.get("k2", 0), Variant(2));
    // The index has to be emptied with the entries, or k2 would still be found and the new "a"
    // could be looked up wrongly.
    d.clear();
    EXPECT_FALSE(d.has("k2"));
    d.set("a", 1);
    EXPECT_EQ(d.get("a", 0), Variant(1));
    // A parsed literal with many keys, duplicates included, keeps the last value.
    std::string text = "{";
    for (int i = 0; i < 5000; ++i) text += "\"k" + std::to_string(i % 2500) + "\": " + std::to_string(i) + ", ";
    text += "\"ende\": 0}";
    std::optional<Variant> v = Variant::parse(text);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->as_dictionary().size(), 2501u);
    // k7 occurs twice, for i = 7 and i = 2507. The 2500 different keys and "ende" make 2501.
    EXPECT_EQ(v->as_dictionary().get("k7", 0), Variant(2507));
}
