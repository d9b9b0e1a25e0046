#pragma once

#include "foundation/PropertyContainer.h"
#include "foundation/Variant.h"

#include <functional>
#include <list>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace zolt
{

// How one entry of a property container is shown and edited in a settings dialog. The property
// editor builds one row per representation and writes edited values back under `id`.
class BasePropertyRepresentation
{
public:
    // Row kinds returned by getType().
    enum Type
    {
        textEditor = 0,
        multipleChoice = 2,
        button = 3,
        header = 4
    };

    BasePropertyRepresentation(int id, const std::string& name);
    virtual ~BasePropertyRepresentation() = default;

    virtual int getType() const = 0;

    int id;
    std::string name; // the label; a header's text; a button's glyph
};

// A text field, or an editable choice box when presets are given.
class TextEditorRepresentation : public BasePropertyRepresentation
{
public:
    TextEditorRepresentation(int id, const std::string& name, const std::list<std::string>& presets = {});

    int getType() const override;

    bool readOnly = false;
    std::list<std::string> presets;
};

// A choice box over (value, label) pairs; the typed subclass converts between a chosen value
// and the property's Variant.
class MultipleChoiceBase : public BasePropertyRepresentation
{
public:
    using BasePropertyRepresentation::BasePropertyRepresentation;

    int getType() const override;

    // A Variant holding the choice value as the property's type.
    virtual Variant convertToVariant(int value) const = 0;

    // The choice value the container holds under `id`; 0 when it is missing or of another type.
    virtual int getChoiceId(PropertyContainer* container) const = 0;

    std::vector<std::pair<int, std::string>> choices;
};

// A choice row for a property of type T (int, bool or an int-sized enumeration).
template <typename T>
class MultipleChoiceRepresentation : public MultipleChoiceBase
{
public:
    MultipleChoiceRepresentation(int id, const std::string& name,
                                 const std::vector<std::tuple<T, std::string>>& choiceList)
        : MultipleChoiceBase(id, name)
    {
        for (const auto& [value, label] : choiceList)
            choices.emplace_back(static_cast<int>(value), label);
    }

    Variant convertToVariant(int value) const override
    {
        if constexpr (std::is_same_v<T, bool>)
            return Variant(value != 0);
        else
            return Variant(static_cast<T>(value));
    }

    int getChoiceId(PropertyContainer* container) const override
    {
        return static_cast<int>(container->template getProperty<T>(id, T {}));
    }
};

// A button that runs a callback when clicked; its name is the icon-font glyph it shows.
class ButtonRepresentation : public BasePropertyRepresentation
{
public:
    ButtonRepresentation(int id, const std::string& glyph, std::function<void()> onClick);

    int getType() const override;

    std::function<void()> onClick;
};

// A section header: a bold label without a control.
class HeaderRepresentation : public BasePropertyRepresentation
{
public:
    HeaderRepresentation(int id, const std::string& name);
    explicit HeaderRepresentation(const std::string& name); // id -1, as every header of the program

    int getType() const override;
};

} // namespace zolt
