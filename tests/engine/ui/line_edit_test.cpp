#include "engine/ui/line_edit.h"
#include "engine/ui/utf8_text.h"
#include "tests/engine/ui/ui_fixture.h"

namespace {

using TextField = UiFixture;

// Every cut lands between whole characters: the result is valid UTF-8 of at most `max` characters.
void expect_whole(const std::string& s, size_t max) {
    EXPECT_EQ(Utf8Text::sanitize(s), s) << "broken sequence in " << s;
    EXPECT_LE(Utf8Text::length(s), max) << s;
}

TEST_F(TextField, MaxLengthCountsCharactersNotBytes) {
    struct Case {
        const char* typed;
        int max;
        const char* want;
    };
    const Case cases[] = {
        {"Jörg", 4, "Jörg"},            // 5 bytes, 4 characters: fits
        {"Müßiggang", 4, "Müßi"},       // cut after the fourth character
        {"äöü", 2, "äö"},               // never half an ö
        {"€uro", 1, "€"},               // three-byte character
        {"a😀b", 2, "a😀"},             // four-byte character
        {"ÄÖÜäöüß", 0, "ÄÖÜäöüß"},      // no limit
    };
    for (const Case& c : cases) {
        auto* e = add<LineEdit>();
        e->set_max_length(c.max);
        e->insert_text_at_caret(c.typed);
        EXPECT_EQ(e->get_text(), c.want) << c.typed;
        expect_whole(e->get_text(), c.max ? size_t(c.max) : 100);
        e->set_text(c.typed);
        EXPECT_EQ(e->get_text(), c.want) << "set_text " << c.typed;
        e->queue_free();
    }
}

TEST_F(TextField, TypingIntoAFullFieldAddsNothingAndTextEventsAreCut) {
    auto* e = add<LineEdit>();
    e->set_max_length(5);
    e->grab_focus();
    int changes = 0;
    e->text_changed.connect([&](const std::string&) { ++changes; });
    for (const char* t : {"J", "ö", "r", "g", "e", "n"}) push(InputEvent::make_text(t));
    EXPECT_EQ(e->get_text(), "Jörge");
    EXPECT_EQ(changes, 5);
    push(InputEvent::make_text("ß"));
    EXPECT_EQ(e->get_text(), "Jörge");
    EXPECT_EQ(changes, 5);
    // Backspace takes the whole last character, then typing fits again.
    e->set_caret_column(2);
    push(InputEvent::make_key(KEY_BACKSPACE, true));
    EXPECT_EQ(e->get_text(), "Jrge");
    EXPECT_EQ(e->get_caret_column(), 1);
    push(InputEvent::make_text("üü"));  // one fits
    EXPECT_EQ(e->get_text(), "Jürge");
    // Shrinking the limit cuts the text at once.
    e->set_max_length(2);
    EXPECT_EQ(e->get_text(), "Jü");
}

TEST_F(TextField, BrokenInputIsDroppedNotStored) {
    auto* e = add<LineEdit>();
    e->insert_text_at_caret(std::string("a\xC3") + "b\xFF\xE2\x82" + "c\n\t" + "\xC3\xA4");
    EXPECT_EQ(e->get_text(), "abcä");
    e->set_text("\xED\xA0\x80x\xC0\xAF");  // a surrogate and an overlong slash
    EXPECT_EQ(e->get_text(), "x");
}

TEST_F(TextField, SelectionCaretAndSignals) {
    auto* e = add<LineEdit>();
    e->set_rect(Rect2(100, 100, 300, 40));
    e->set_text("Straße");
    e->set_select_all_on_focus(true);
    std::vector<std::string> submitted;
    e->text_submitted.connect([&](const std::string& t) { submitted.push_back(t); });
    e->grab_focus();
    EXPECT_TRUE(e->has_selection());
    EXPECT_EQ(e->get_selected_text(), "Straße");
    push(InputEvent::make_text("Weg"));  // replaces the selection
    EXPECT_EQ(e->get_text(), "Weg");
    e->set_caret_column(0);
    push(InputEvent::make_key(KEY_END, true));
    EXPECT_EQ(e->get_caret_column(), 3);
    push(InputEvent::make_key(KEY_DELETE, true));  // nothing after the caret
    push(InputEvent::make_key(KEY_HOME, true));
    push(InputEvent::make_key(KEY_DELETE, true));
    EXPECT_EQ(e->get_text(), "eg");
    e->caret_to_end();
    EXPECT_EQ(e->get_caret_column(), 2);
    push(InputEvent::make_key(KEY_ENTER, true));
    EXPECT_EQ(submitted, std::vector<std::string>{"eg"});
    // Not editable: typing changes nothing but the field still keeps the keys.
    e->set_editable(false);
    EXPECT_TRUE(gui->input(InputEvent::make_text("x")));
    EXPECT_EQ(e->get_text(), "eg");
}

TEST_F(TextField, FirstClickSelectsAllLaterClicksPlaceTheCaret) {
    auto* e = add<LineEdit>();
    e->set_rect(Rect2(100, 100, 400, 40));
    e->set_text("Übermut");
    e->set_select_all_on_focus(true);
    click(Vec2(120, 120));
    EXPECT_TRUE(e->has_focus());
    EXPECT_EQ(e->get_selected_text(), "Übermut");
    click(Vec2(495, 120));
    EXPECT_FALSE(e->has_selection());
    EXPECT_EQ(e->get_caret_column(), 7);
}

TEST(Utf8TextTable, CountsCutsAndOffsets) {
    EXPECT_EQ(Utf8Text::length("Grüße"), 5u);
    EXPECT_EQ(Utf8Text::left("Grüße", 3), "Grü");
    EXPECT_EQ(Utf8Text::mid("Grüße", 2, 2), "üß");
    EXPECT_EQ(Utf8Text::mid("Grüße", 4), "e");
    EXPECT_EQ(Utf8Text::byte_offset("Grüße", 3), 4u);
    EXPECT_EQ(Utf8Text::left("ab", 10), "ab");
    EXPECT_EQ(Utf8Text::length(std::string("\xC3")), 1u);  // a stray byte counts as one
}

}  // namespace
