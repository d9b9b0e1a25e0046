/*
 * Checks the rows that describe how properties appear in an editor: each row's getType number, the
 * header's fixed id of -1, and choice lists kept as int and label pairs in the given order. A
 * choice row turns a chosen int into a Variant of the type it represents through convertToVariant,
 * and reads the current choice back out of a PropertyContainer as an int through getChoiceId, so
 * these two carry a choice between the editor and the stored value.
 */
#include "foundation/PropertyRepresentation.h"

#include "foundation/LevelMeterModes.h"
#include "foundation/UILanguage.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zolt;

TEST(PropertyRepresentationTests, RowKindsAndHeaderId)
{
    // Text, choice, button and header rows report 0, 2, 3 and 4; a text row is editable unless
    // readOnly is set.
    const TextEditorRepresentation text(2, "Peak hold", { "1", "2" });
    const MultipleChoiceRepresentation<int> choice(8192, "Latency", { { 0, "None" }, { 512, "512" } });
    const ButtonRepresentation button(7, "X", [] {});
    // A header takes no id, and its id is -1.
    const HeaderRepresentation header("Processing Settings");

    EXPECT_EQ(text.getType(), 0);
    EXPECT_FALSE(text.readOnly);
    EXPECT_EQ(text.presets, (std::list<std::string> { "1", "2" }));
    EXPECT_EQ(choice.getType(), 2);
    EXPECT_EQ(button.getType(), 3);
    EXPECT_EQ(header.getType(), 4);
    EXPECT_EQ(header.id, -1);
    EXPECT_EQ(header.name, "Processing Settings");
}

TEST(PropertyRepresentationTests, ChoicesKeepOrderAsIntegerValues)
{
    const MultipleChoiceRepresentation<bool> tooltips(4098, "Show tooltips", { { false, "Off" }, { true, "On" } });
    const MultipleChoiceRepresentation<LevelMeterModes::LevelMeterMode> mode(
        0, "Scale", { { LevelMeterModes::kSystem14, "K-14" }, { LevelMeterModes::digitalFullScale, "Digital" } });

    using Choices = std::vector<std::pair<int, std::string>>;
    EXPECT_EQ(tooltips.choices, (Choices { { 0, "Off" }, { 1, "On" } }));
    // Each enumerator is replaced by its int value, kSystem14 by 2 and digitalFullScale by 0, kept
    // in the given order rather than sorted.
    EXPECT_EQ(mode.choices, (Choices { { 2, "K-14" }, { 0, "Digital" } }));
}

TEST(PropertyRepresentationTests, ConvertToVariantHoldsTheRepresentedType)
{
    // For bool any nonzero int, such as 5, becomes true, and 0 becomes false.
    EXPECT_TRUE(MultipleChoiceRepresentation<bool>(1, "b", {}).convertToVariant(5).get<bool>());
    EXPECT_FALSE(MultipleChoiceRepresentation<bool>(1, "b", {}).convertToVariant(0).get<bool>());
    EXPECT_EQ(MultipleChoiceRepresentation<int>(1, "i", {}).convertToVariant(512).get<int>(), 512);

    // Enumerations take the value without a range check, and are not readable as int.
    const Variant mode = MultipleChoiceRepresentation<LevelMeterModes::LevelMeterMode>(0, "m", {}).convertToVariant(9);
    EXPECT_EQ(static_cast<int>(mode.get<LevelMeterModes::LevelMeterMode>()), 9);
    EXPECT_THROW(mode.get<int>(), std::runtime_error);

    const Variant measurement =
        MultipleChoiceRepresentation<LevelMeterModes::MeasurementMode>(1, "p", {}).convertToVariant(1);
    // 1 converts to truePeak, the MeasurementMode whose value is 1.
    EXPECT_EQ(measurement.get<LevelMeterModes::MeasurementMode>(), LevelMeterModes::truePeak);
}

TEST(PropertyRepresentationTests, GetChoiceIdReadsTheContainer)
{
    PropertyContainer container;
    container.setProperty(1, 7, false);
    container.setProperty(2, true, false);
    container.setProperty(3, editing::French, false);
    container.setProperty(4, LevelMeterModes::kSystem12, false);

    // Each stored value comes back as an int: 7 itself, true as 1, French as 2 and kSystem12 as 3.
    EXPECT_EQ(MultipleChoiceRepresentation<int>(1, "", {}).getChoiceId(&container), 7);
    EXPECT_EQ(MultipleChoiceRepresentation<bool>(2, "", {}).getChoiceId(&container), 1);
    EXPECT_EQ(MultipleChoiceRepresentation<editing::UILanguage>(3, "", {}).getChoiceId(&container), 2);
    EXPECT_EQ(MultipleChoiceRepresentation<LevelMeterModes::LevelMeterMode>(4, "", {}).getChoiceId(&container), 3);

    // A missing id, or a value of another type, is choice 0.
    EXPECT_EQ(MultipleChoiceRepresentation<int>(99, "", {}).getChoiceId(&container), 0);
    // Id 1 holds an int rather than a UILanguage, and id 3 a UILanguage rather than an int, so
    // both give 0, the same as the absent id 99.
    EXPECT_EQ(MultipleChoiceRepresentation<editing::UILanguage>(1, "", {}).getChoiceId(&container), 0);
    EXPECT_EQ(MultipleChoiceRepresentation<int>(3, "", {}).getChoiceId(&container), 0);
}

TEST(PropertyRepresentationTests, ChosenValueRoundTripsThroughTheContainer)
{
    // What the property editor does when a choice is applied: the stored Variant reads back as the choice.
    PropertyContainer container;
    // The row is held through MultipleChoiceBase, so id, choices, convertToVariant and getChoiceId
    // are reached without naming the enum type.
    const std::shared_ptr<MultipleChoiceBase> row = std::make_shared<MultipleChoiceRepresentation<editing::UILanguage>>(
        4099, "UI language", std::vector<std::tuple<editing::UILanguage, std::string>> { { editing::English, "English" },
                                                                                        { editing::Japanese, "Japanese" } });
    // choices[1].first is Japanese as an int; convertToVariant turns it back into a UILanguage
    // Variant, which the container stores and announces.
    container.setProperty(row->id, row->convertToVariant(row->choices[1].first), true);
    // 7 is Japanese's int value, read back from the container.
    EXPECT_EQ(row->getChoiceId(&container), 7);
    EXPECT_EQ(container.getProperty(4099, editing::English), editing::Japanese);
}

TEST(PropertyRepresentationTests, ButtonRunsItsCallback)
{
    int clicks = 0;
    // The name is kept byte for byte, and each onClick call runs the lambda once.
    const ButtonRepresentation button(3, "\xef\x80\x8d", [&clicks] { ++clicks; });
    button.onClick();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button.name, "\xef\x80\x8d");
}
