// What the page's script is told about a control: one JSON object its parser always reads.
#include "frontends/web/ControlJson.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Checks the JSON text built for a control, first the escaping of strings and then the fields of a
// whole object. Control characters become four-digit escapes, and a byte that is not part of valid
// UTF-8 becomes one U+FFFD of its own, so the output stays readable whatever the caption holds.
TEST(PageView, TextsReachTheScriptAsValidJsonStrings) {
    struct Case {
        std::string text, json;
    } cases[] = {
        {"", R"("")"},
        {"ゲーム開始(F1)", "\"ゲーム開始(F1)\""},
        {"say \"hi\" \\ back", R"("say \"hi\" \\ back")"},
        {"two\nlines\t\x1b[31m", R"("two\u000alines\u0009\u001b[31m")"},
        {"bad \xff byte", R"("bad \ufffd byte")"},
        {"cut \xe3\x82", R"("cut \ufffd\ufffd")"},   // a sequence cut short
        {"\xc0\xafslash", R"("\ufffd\ufffdslash")"}, // an overlong form's bytes stand alone
        {"emoji \xf0\x9f\x8e\xbe", "\"emoji \xf0\x9f\x8e\xbe\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(web::JsonString(c.text), c.json) << c.text;
}

TEST(PageView, AControlSaysWhereItIsAndWhatItShows) {
    plat::Window w("ss");
    plat::Frame f("Frame1");
    plat::OptionButton o("Owinpoint(3)");
    w.add(f);
    f.add(o);
    f.setGeometry(10, 20, 100, 50);
    o.setGeometry(5, 6, 17, 17);
    o.setValue(true);
    o.setVisible(false);
    // Blue is FF, green 80 and red 40, which the page needs in the order #4080ff.
    o.setBackColour(0x00FF8040); // 0x00BBGGRR
    const std::string j = web::ControlJson(o, 7, 3);
    // The name needs the R"x( delimiter because its own closing bracket and quote would end a
    // plain raw string.
    for (const char* part : {R"("i":7)", R"("p":3)", R"("kind":"option")",
                             R"x("name":"Owinpoint(3)")x", R"("x":5,"y":6,"w":17,"h":17)",
                             R"("visible":false)", R"("back":"#4080ff")", R"("checked":true)"})
        EXPECT_NE(j.find(part), std::string::npos) << part << " in " << j;
    EXPECT_EQ(j.front(), '{');
    EXPECT_EQ(j.back(), '}');
}

} // namespace
