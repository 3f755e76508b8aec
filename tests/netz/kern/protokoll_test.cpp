/*
 * Checks the readers that turn a received list into a greeting or a room record, and the
 * conversion of single values to text. A message that is too short is refused, which shows as an
 * empty optional for the greeting and as an empty dictionary for the room. Wrong kinds inside a
 * long enough message are mostly softened to a default; the version of a greeting is the
 * exception.
 */
#include "netz/kern/protokoll.h"

#include <gtest/gtest.h>

TEST(Protokoll, HalloNeedsFourElementsAndAWholeVersion) {
    struct Fall {
        VariantArray nachricht;
        bool gelesen;
    };
    // The version must arrive as an integer: neither the real 1.0 nor the text "1" is converted.
    const std::vector<Fall> faelle = {
        {{"hallo", int64_t(1), "Ada", "0.1.0"}, true},
        {{"hallo", int64_t(1), "Ada"}, false},
        {{"hallo", 1.0, "Ada", "0.1.0"}, false},
        {{"hallo", "1", "Ada", "0.1.0"}, false},
    };
    for (const Fall& f : faelle) EXPECT_EQ(Protokoll::lies_hallo(f.nachricht).has_value(), f.gelesen);
    // Name and game version go through text conversion instead: the number 7 becomes "7", the list
    // becomes an empty text, and the greeting still reads.
    std::optional<Protokoll::Hallo> h = Protokoll::lies_hallo({"hallo", int64_t(2), int64_t(7), VariantArray{"x"}});
    ASSERT_TRUE(h);
    EXPECT_EQ(h->version, 2);
    EXPECT_EQ(h->name, "7");
    EXPECT_EQ(h->spielversion, "");
}

TEST(Protokoll, RaumFullAndBare) {
    Dictionary info = Protokoll::lies_raum(
        {"raum", "ABCD", "rennen", VariantArray{VariantArray{int64_t(3), "Ada", int64_t(0)}, "kaputt"}, int64_t(3), int64_t(8)});
    EXPECT_EQ(info.get("code", Variant()).as_string(), "ABCD");
    EXPECT_EQ(info.get("host", Variant()).as_int(), 3);
    EXPECT_EQ(info.get("max", Variant()).as_int(), 8);
    // The value is held in a local so that the list referred to on the next line stays alive
    // through the checks.
    const Variant liste = info.get("spieler", Variant());
    const VariantArray& spieler = liste.as_array();
    ASSERT_EQ(spieler.size(), 2u);
    EXPECT_EQ(spieler[0].as_dictionary().get("name", Variant()).as_string(), "Ada");
    // A broken entry still gives a record, with id 0 and an empty name.
    EXPECT_EQ(spieler[1].as_dictionary().get("id", Variant()).as_int(), 0);
    EXPECT_TRUE(Protokoll::lies_raum({"raum"}).empty());
    // Five elements, with the last one missing, are still too few; the full message above has six.
    EXPECT_TRUE(Protokoll::lies_raum({"raum", "ABCD", "rennen", VariantArray{}, int64_t(1)}).empty());
}

// A list sent where a text belongs must not make the receiver write out the whole datagram.
TEST(Protokoll, TextOfOtherKinds) {
    EXPECT_EQ(Protokoll::text(Variant("Ada")), "Ada");
    EXPECT_EQ(Protokoll::text(Variant(int64_t(42))), "42");
    EXPECT_EQ(Protokoll::text(Variant(true)), "true");
    EXPECT_EQ(Protokoll::text(Variant()), "");
    // The length of the list doesn't matter, since lists and dictionaries give an empty text
    // without being written out.
    EXPECT_EQ(Protokoll::text(Variant(VariantArray(2000, Vec3(1.5, 2.5, 3.5)))), "");
    EXPECT_EQ(Protokoll::text(Variant(Dictionary())), "");
}
