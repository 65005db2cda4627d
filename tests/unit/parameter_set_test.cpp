/*
 * Checks the parameter set that each drive document carries. It covers defaults chosen by model
 * and by 50/60 Hz class, refilling defaults with and without a reset, and the row texts and row
 * list created with a document. It also covers the flat list texts built for display and finding a
 * list row by code or by words. Every test makes a fresh document through NewDocument and reaches
 * rows through Code keys. BuildListTexts must run before the list texts or FindListRow are used,
 * because both work on the texts it fills and the row count it returns.
 */
#include "params/parameter_find.h"
#include "params/parameter_set.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Keys are written as plain integers, 301 being the row whose code text reads " 3-01".
ParameterCode Code(int key) { return ParameterCode::FromKey(key); }

// Each case gets its own document, reset for one model and frequency class, so no case sees
// another's edits.
std::unique_ptr<ParameterDocument> NewDocument(int32_t model, bool use50Hz) {
    auto doc = std::make_unique<ParameterDocument>();
    ResetParameterDocument(*doc, model, use50Hz);
    return doc;
}

TEST(ParameterSet, DefaultsByFrequencyClassAndModel) {
    struct Case {
        int32_t model;
        bool use50Hz;
        int key;
        int32_t value;
        // The check pads this to 8 characters with PadRight, so an empty text expects eight
        // spaces.
        const char* text; // unpadded
    } cases[] = {
        {1205, true, 300, 5000, "50/60.00"},  {1205, false, 300, 6000, "50/60.00"},
        {401, true, 1008, 50, "0.5/0.60"},    {401, false, 1008, 60, "0.5/0.60"},
        {201, false, 1000, 9, "0/9"},         {201, true, 5, 500, "50/60.0"},
        {1205, true, 7, 2200, "220.0"},       {401, true, 7, 4400, "440.0"},
        {999, true, 7, 4400, "440.0"},        {1399, true, 7, 2200, "220.0"},
        {205, true, 1, 2200, "220.0"},        {475, true, 1, 4400, "440.0"},
        {999, true, 1, 0, ""},                {999, true, 4, 1400, "14/17.00"},
        {475, true, 4, 1400, "14/17.00"},     {999, false, 4, 0, ""},
        {475, false, 4, 1775, "14/17.75"},    {401, false, 4, 1680, "14/16.80"},
        {215, true, 2, 370, "37.0"},          {215, true, 3, 22, "2.2"},
        {1205, true, 1002, 10, "1.0"},        {1205, true, 1403, 7200, "7200"},
        {999, true, 1400, 0, ""},             {201, true, 1500, 201, "0201"},
        {201, true, 1501, 0, "x.xx"},         {201, true, 1502, 0, ""},
        {201, true, 510, 1000, "1.000"},      {201, true, 201, 5, "0.5"},
        {201, true, 1402, 800, "800"},
    };
    // For example, key 300 defaults to 5000 in the 50 Hz class and 6000 otherwise, with the same
    // text either way. Model 999 has no default for key 1, giving 0 and an empty text. Key 1500
    // takes the model number itself, 201 shown as 0201.
    for (const Case& c : cases) {
        auto doc = NewDocument(c.model, c.use50Hz);
        const ParameterRow& row = doc->set.Row(Code(c.key));
        EXPECT_EQ(row.defaultValue, c.value) << c.model << " " << c.key;
        EXPECT_EQ(row.defaultText, PadRight(c.text, 8)) << c.model << " " << c.key;
        EXPECT_EQ(row.setting, c.value) << "a new document starts from its defaults";
    }
}

TEST(ParameterSet, FillDefaultsKeepsSettingsUnlessReset) {
    auto doc = NewDocument(201, true);
    ParameterSet& set = doc->set;
    set.Row(Code(300)).setting = 4000;
    set.Use50HzDefaults = 0;
    set.modelCode = 401;
    // Without a reset, refilling recomputes every default for the new class and model: key 300
    // becomes 6000 and key 7 becomes model 401's 4400. The edited setting 4000 is kept.
    FillDefaults(set, false);
    EXPECT_EQ(set.Row(Code(300)).setting, 4000);
    EXPECT_EQ(set.Row(Code(300)).defaultValue, 6000);
    EXPECT_EQ(set.Row(Code(7)).defaultValue, 4400);
    // A reset copies the defaults into the settings, including the model number 401 into key 1500.
    FillDefaults(set, true);
    EXPECT_EQ(set.Row(Code(300)).setting, 6000);
    EXPECT_EQ(set.Row(Code(1500)).setting, 401);
}

TEST(ParameterSet, SetUpGivesRowTextsAndTheDefaultList) {
    auto doc = NewDocument(1205, true);
    const ParameterSet& set = doc->set;
    EXPECT_EQ(set.Row(Code(0)).name, "Control Mode");
    EXPECT_EQ(set.Row(Code(301)).codeText, " 3-01");
    EXPECT_EQ(set.Row(Code(1506)).codeText, "15-06");
    EXPECT_EQ(set.Row(Code(301)).rangeText, "0.00~650.00   ");
    // Key 1 has no range, so its range column shows dashes.
    EXPECT_EQ(set.Row(Code(1)).rangeText, " -----------  ");
    EXPECT_EQ(set.columnTitles[0], "Description");
    EXPECT_EQ(set.columnTitles[4], "Setting");
    // The row list holds one entry per parameter in position order, each with flag 1. The entries
    // after the last parameter stay empty.
    for (int p = 0; p < kParameterCount; ++p)
        EXPECT_EQ(set.RowList()[p], RowListEntry::For(PositionToCode(p), 1));
    for (int p = kParameterCount; p < kRowListEntries; ++p) EXPECT_EQ(set.RowList()[p], RowListEntry{});
    // Position 26 holds code 3-00, as the list texts below confirm; its group and index are pinned
    // as numbers.
    EXPECT_EQ(set.RowList()[26].group, 0x83);
    EXPECT_EQ(set.RowList()[26].index, 0x80);
}

TEST(ParameterSet, ListTextsFollowTheRowsAndTheLinkState) {
    auto doc = NewDocument(1205, true);
    ParameterSet& set = doc->set;
    set.Row(Code(1500)).setting = 403; // as a drive reports it
    set.Row(Code(1501)).setting = 120;
    set.Row(Code(1502)).setting = 21;
    set.Row(Code(300)).setting = 4550;
    // With every row flagged as shown, all 156 rows are listed, and the return value is that
    // count.
    EXPECT_EQ(BuildListTexts(set, false), 156);
    const ListTexts& t = set.listTexts;
    EXPECT_EQ(t.name[0], "Control Mode");
    EXPECT_EQ(t.code[26], " 3-00");
    // Settings print with the row's decimals and are padded to 8: 4550 becomes 45.50.
    EXPECT_EQ(t.setting[26], "45.50   ");
    EXPECT_EQ(t.defaults[26], "50/60.00");
    // Key 1500 at position 149 shows 403 as 0403, and building the texts also makes 403 its
    // default, as checked next.
    EXPECT_EQ(t.setting[149], "0403    ");
    EXPECT_EQ(t.defaults[149], "0403    ");
    EXPECT_EQ(set.Row(Code(1500)).defaultValue, 403);
    // Without a link the settings at 150 and 151 print blank although values were set, while their
    // defaults still print.
    EXPECT_EQ(t.setting[150], "        ");
    EXPECT_EQ(t.setting[151], "        ");
    EXPECT_EQ(t.defaults[150], "x.xx    ");
    // Positions past the count hold empty names and blank settings.
    EXPECT_EQ(t.name[156], "");
    EXPECT_EQ(t.setting[159], "        ");

    // With the link up the same rows print their settings: 120 as 1.20, 21 as 21, and position 152
    // as 0.
    BuildListTexts(set, true);
    EXPECT_EQ(t.setting[150], "1.20    ");
    EXPECT_EQ(t.setting[151], "21      ");
    EXPECT_EQ(t.setting[152], "0       ");

    // Rows follow the list order, and rows without their shown flag are left out.
    set.RowList()[0].flag = 0;
    EXPECT_EQ(BuildListTexts(set, true), 155);
    EXPECT_EQ(t.name[0], "Motor Rated Voltage (V AC)");
    EXPECT_EQ(t.name[155], "");
}

// Find in the list: a code in any spelling jumps to its row; words of a name find the next row
// whose name holds them all, going round to the top.
TEST(ParameterSet, FindListRowByCodeOrWords) {
    auto doc = NewDocument(1205, true);
    const int count = BuildListTexts(doc->set, false);
    const ListTexts& t = doc->set.listTexts;
    // Positions come from CodeToPosition, so the cases do not depend on where the rows sit in the
    // list.
    const int upper = CodeToPosition(Code(300));
    const int accel = CodeToPosition(Code(900));
    const int decel = CodeToPosition(Code(902));
    struct Case {
        const char* query;
        int after;
        int expect;
    };
    const Case cases[] = {
        {"3-00", -1, upper},       {" 03-0 ", -1, upper},     {"3-00", upper, upper},
        {"16-00", -1, -1},         {"trip prevention selection", -1, accel},
        {"Trip  SELECTION during", accel, decel}, {"selection during", decel, accel},
        {"upper limit", -1, upper}, {"no such words", -1, -1}, {"", -1, -1},
        {"3-", -1, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FindListRow(t, count, c.query, c.after), c.expect) << "'" << c.query << "' after " << c.after;
}

} // namespace
