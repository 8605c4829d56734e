// Stored form definitions: parsing, loading through the class registry,
// binding of handlers and fields, errors with their line, writing back.
#include "Forms.h"

#include <gtest/gtest.h>

namespace {

// A small form of the test's own, with one label and one handler.
class TTestForm : public TForm {
public:
    // Null until a loaded definition holds a component of this name; the loader reaches it through
    // Fields().
    TLabel* Caption1 = nullptr;
    int clicks = 0;
    explicit TTestForm(TComponent* owner) : TForm(owner) {}
    const char* ClassName() const override { return "TTestForm"; }
    void Caption1Click(TObject*) { ++clicks; }
    // Does nothing when called: it is there as a handler that exists but has the wrong signature
    // for OnClick, which the error cases need.
    void Moved(TObject*, TShiftState, int, int) {}
    FieldTable Fields() override { return {{"Caption1", Field(Caption1)}}; }
    // Each handler is listed under the name a definition uses for it, together with its event
    // type, so a known name can still be refused for an event of another type.
    MethodTable Methods() override
    {
        return {{"Caption1Click", Method<TNotifyEvent>("Caption1Click", &TTestForm::Caption1Click)},
                {"Moved", Method<TMouseMoveEvent>("Moved", &TTestForm::Moved)}};
    }
    void Load(const std::string& text) { LoadDefinition(text); }
};

std::string Definition(const std::string& labelBody)
{
    return "Form: TTestForm {\n"
           "  Caption = \"Test\"\n"
           "  Caption1: TLabel {\n" +
           labelBody +
           "  }\n"
           "}\n";
}

TEST(FormDefinition, LoadsPropertiesFieldsAndHandlers)
{
    TTestForm form(nullptr);
    // The doubled backslashes leave the escapes for the definition's own parser: it reads \" and
    // \xB0 as text and must turn them into a quote and the single byte 0xB0.
    form.Load(Definition("    Left = 3\n    Caption = \"a \\\"b\\\" \\xB0\"\n    Font.Style = [fsBold, fsItalic]\n"
                         "    Font.Color = clRed\n    OnClick = Caption1Click\n"));
    // Asserted, not expected, because the lines below dereference the field.
    ASSERT_NE(form.Caption1, nullptr);
    EXPECT_EQ(form.Caption(), "Test");
    EXPECT_EQ(form.Caption1->Left(), 3);
    EXPECT_EQ(form.Caption1->Caption(), "a \"b\" \xB0");
    EXPECT_EQ(form.Caption1->Font()->Style, (TFontStyles{fsBold, fsItalic}));
    EXPECT_EQ(form.Caption1->Font()->Color, clRed);
    // The definition never mentions ParentFont; setting parts of Font has to be enough to leave it
    // false.
    EXPECT_FALSE(form.Caption1->ParentFont());
    form.Caption1->Click();
    EXPECT_EQ(form.clicks, 1);
    EXPECT_FALSE(form.Caption1->ComponentState().count(csLoading));
}

TEST(FormDefinition, ErrorsNameTheLine)
{
    struct Case {
        const char* labelBody;
        const char* message;  // part of the error text
    };
    // Moved is a listed handler, so that case gets past the name lookup and fails on its type;
    // 99999999999 is beyond a 32-bit int, whose largest value is 2147483647.
    const Case cases[] = {
        {"    Colour = clRed\n", "line 4: Caption1.Colour: unknown property Colour"},
        {"    OnClick = Nowhere\n", "line 4: Caption1.OnClick: unknown handler Nowhere"},
        {"    OnClick = Moved\n", "does not fit this event"},
        {"    Left = \"three\"\n", "line 4"},
        {"    Left = 99999999999\n", "out of range"},
        {"    Font.Color = clNoSuchColour\n", "unknown colour"},
        {"    Inner: TNoSuchClass {\n    }\n", "line 4: unknown class TNoSuchClass"},
        {"    Caption = \"unterminated\n", "line 4: unterminated string"},
        {"    Left 3\n", "line 4: expected '='"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.labelBody);
        // A fresh form for each case, so that nothing a failed load left behind reaches the next
        // one.
        TTestForm form(nullptr);
        try {
            form.Load(Definition(k.labelBody));
            ADD_FAILURE() << "no error";
        } catch (const EReadError& e) {
            EXPECT_NE(std::string(e.what()).find(k.message), std::string::npos) << e.what();
        }
    }
}

TEST(FormDefinition, FieldOfTheWrongTypeIsAnError)
{
    TTestForm form(nullptr);
    // Caption1 is a TLabel pointer, so a TImage under that name must be refused and not bound to
    // it.
    EXPECT_THROW(form.Load("Form: TTestForm {\n  Caption1: TImage {\n  }\n}\n"), EReadError);
    // The root's class has to be the form's own ClassName().
    EXPECT_THROW(form.Load("Form: TOtherForm {\n}\n"), EReadError);
}

TEST(FormDefinition, WritesWhatDiffersFromStoredDefaults)
{
    TTestForm form(nullptr);
    form.Load(Definition("    Left = 3\n    Visible = false\n    OnClick = Caption1Click\n"));
    const std::string text = WriteComponent(form);
    EXPECT_NE(text.find("Caption1: TLabel {"), std::string::npos) << text;
    EXPECT_NE(text.find("Visible = false"), std::string::npos) << text;
    EXPECT_NE(text.find("OnClick = Caption1Click"), std::string::npos) << text;
    // Equal to their stored defaults: not written.
    EXPECT_EQ(text.find("AutoSize"), std::string::npos) << text;
    EXPECT_EQ(text.find("Enabled"), std::string::npos) << text;
    EXPECT_EQ(text.find("OnDblClick"), std::string::npos) << text;

    // What is written reads back to the same component.
    TTestForm again(nullptr);
    again.Load(text);
    // Comparing the two texts covers every property written, without listing them here.
    EXPECT_EQ(WriteComponent(again), text);
    EXPECT_FALSE(again.Caption1->Visible());
}

}  // namespace
